#include "core/ui_element.h"

#include "platform/engine/callback_list.h"

namespace Pelmora::HCPelmoraCore {

namespace {
// Designer-set callbacks (a game event's response, say) may show and hide any element.
const bool kOperationsRegistered = [] {
  using Platform::CallbackList;
  CallbackList::RegisterOperation<UIElement>("Show", &UIElement::Show);
  CallbackList::RegisterOperation<UIElement>("Hide", &UIElement::Hide);
  CallbackList::RegisterOperation<UIElement>("ShowInstantly", &UIElement::ShowInstantly);
  CallbackList::RegisterOperation<UIElement>("HideInstantly", &UIElement::HideInstantly);
  return true;
}();
}  // namespace

// Defined here so that every element pulls in the registrations above.
UIElement::~UIElement() { (void)kOperationsRegistered; }

}  // namespace Pelmora::HCPelmoraCore
