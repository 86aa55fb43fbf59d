#pragma once
// UIElement: a screen element that can be shown and hidden, animated or at once. The screen
// controller drives its screens through it.

#include "platform/engine/component.h"

namespace Pelmora::HCPelmoraCore {

class UIElement : public Platform::Component {
 public:
  ~UIElement() override;

  // Starts the animated transition to shown.
  virtual void Show() = 0;
  // Starts the animated transition to hidden.
  virtual void Hide() = 0;
  // Jumps to shown at once.
  virtual void ShowInstantly() = 0;
  // Jumps to hidden at once.
  virtual void HideInstantly() = 0;
};

}  // namespace Pelmora::HCPelmoraCore
