# Browser build, after the game layers: the app's game session (no SQLite save folder, no
# terminal, no child processes), the render layer's GL drawing without its SDL window, and the
# page's front end in src/web/.
pelmora_layer(app DEPS content
              EXCLUDE "/(main|commands|save_folder|parallel_runs|terminal_front_end|sim|progress_bar)\\.cpp$")
target_link_libraries(app PUBLIC nlohmann_json::nlohmann_json)
target_compile_definitions(app PRIVATE PELMORA_VERSION="${PROJECT_VERSION}")
pelmora_layer(render DEPS platform EXCLUDE "/(window|audio_output)\\.cpp$")
target_link_libraries(render PRIVATE pelmora_host_headers)
target_link_libraries(platform PRIVATE pelmora_host_headers)

# The page's program: pelmora.js and pelmora.wasm, with the font in its file system at the path
# the renderer reads on the desktop.
pelmora_layer(web DEPS app render EXCLUDE "/web_main\\.cpp$")
add_executable(pelmora_web src/web/web_main.cpp)
target_link_libraries(pelmora_web PRIVATE web)
set_target_properties(pelmora_web PROPERTIES OUTPUT_NAME pelmora SUFFIX ".js")
set(PELMORA_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
target_link_options(pelmora_web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sMAXIMUM_MEMORY=268435456
  -sENVIRONMENT=web -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_pelmora_resize,_pelmora_pointer,_pelmora_key,_pelmora_hidden,_pelmora_dump,_pelmora_export,_pelmora_import,_pelmora_button_rect,_pelmora_slowest_frame"
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8"
  --embed-file ${PELMORA_WEB_FONT}@${PELMORA_WEB_FONT})
target_link_libraries(web PRIVATE pelmora_host_headers)
