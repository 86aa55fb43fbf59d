/*
 * Presents the group's opacity and click switches to a FieldVisitor by name.
 */
#include "platform/ui/canvas_group.h"

namespace Pelmora::Platform {

void CanvasGroup::DeclareFields(FieldVisitor& fields) {
  fields("alpha", alpha);
  fields("interactable", interactable);
  fields("blocksRaycasts", blocksRaycasts);
}

}  // namespace Pelmora::Platform
