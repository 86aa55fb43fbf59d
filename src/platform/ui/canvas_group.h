#pragma once
// A group of UI widgets (the object and its children) faded and switched together.

#include "platform/engine/component.h"

namespace Pelmora::Platform {

class CanvasGroup : public Component {
 public:
  float alpha = 1;             // opacity of the whole group, 0..1; 1
  bool interactable = true;    // whether the group's buttons take clicks; true
  bool blocksRaycasts = true;  // whether the group catches pointer hits; true

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
