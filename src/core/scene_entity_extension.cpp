/*
 * Tests layer membership by bits and logs missing components under a readable type name.
 */
#include "core/scene_entity_extension.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/log/log.h"

using namespace Pelmora::Platform;

bool SceneEntityExtension::IsInLayerMask(const GameObject* obj, LayerMask layerMask) {
  const auto mask = static_cast<uint32_t>(layerMask.value);
  // The layer must lie in 0..31 for the shift to be defined. Mask 5 holds layer 2, as 5 | 4 is 5,
  // but not layer 1, as 5 | 2 is 7.
  const uint32_t bit = 1u << obj->layer();
  return (mask | bit) == mask;
}

std::string SceneEntityExtension::FullName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                  std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

void SceneEntityExtension::ReportMissing(const std::type_info& type, const GameObject* obj) {
  Log::Error("Object type of " + FullName(type) + " is required but missing", obj);
}
