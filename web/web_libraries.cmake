# Browser build, before the layers: the header-only libraries that the desktop build finds as
# Debian packages, seen through folders of their own (so the host's /usr/include, with its C
# library, never mixes into the WebAssembly sysroot).
set(PELMORA_TESTS OFF CACHE BOOL "" FORCE)
set(PELMORA_BENCH OFF CACHE BOOL "" FORCE)
set(PELMORA_WEB_INCLUDE ${CMAKE_BINARY_DIR}/host_headers)
file(MAKE_DIRECTORY ${PELMORA_WEB_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${PELMORA_WEB_INCLUDE}/nlohmann SYMBOLIC)
file(GLOB PELMORA_STB_HEADERS /usr/include/stb/*.h)
foreach(header IN LISTS PELMORA_STB_HEADERS)
  get_filename_component(name ${header} NAME)
  file(CREATE_LINK ${header} ${PELMORA_WEB_INCLUDE}/${name} SYMBOLIC)
endforeach()
add_library(pelmora_host_headers INTERFACE)
target_include_directories(pelmora_host_headers SYSTEM INTERFACE ${PELMORA_WEB_INCLUDE})
add_library(nlohmann_json::nlohmann_json ALIAS pelmora_host_headers)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_SOURCE_DIR}/web/compat)
# The game throws and catches (data faults, a moment that throws is logged and the frame goes
# on): WebAssembly's own exceptions, which every current browser runs.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
