#pragma once
// Fades and locks a whole group of UI elements: everything under its object.

#include "platform/engine/component.h"

namespace Pelmora::Platform {

class CanvasGroup : public Component {
 public:
  float alpha = 1;             // opacity factor on every element below, 0..1; 1
  bool interactable = true;    // whether buttons below take clicks; true
  bool blocksRaycasts = true;  // whether elements below are hit by clicks at all; true

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
