#pragma once
// Lookups on scene objects that the widgets and the game share (no namespace, as the core
// library has always had them).

#include <string>
#include <typeinfo>

#include "platform/engine/game_object.h"
#include "platform/engine/layers.h"

class SceneEntityExtension {
 public:
  SceneEntityExtension() = delete;

  // The T on `obj`; when there is none, the error "Object type of <full type name> is required
  // but missing" goes to the log with `obj` as its context, and the result is null.
  template <class T>
  static T* GetRequiredComponent(const Pelmora::Platform::GameObject* obj) {
    T* found = obj ? obj->GetComponent<T>() : nullptr;
    if (!found) ReportMissing(typeid(T), obj);
    return found;
  }

  // Whether the mask holds the layer of `obj`: (mask | 1 << layer) == mask.
  static bool IsInLayerMask(const Pelmora::Platform::GameObject* obj, Pelmora::Platform::LayerMask layerMask);

  // The readable full name of a type ("Pelmora::Platform::CanvasGroup").
  static std::string FullName(const std::type_info& type);

 private:
  static void ReportMissing(const std::type_info& type, const Pelmora::Platform::GameObject* obj);
};
