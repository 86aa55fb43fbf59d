/*
 * Passes each member to the visitor by reference under a fixed string name.
 */
#include "platform/ui/world_text.h"

namespace Pelmora::Platform {

void WorldText::DeclareFields(FieldVisitor& fields) {
  fields("text", text);
  fields("color", color);
  fields("fontSize", fontSize);
}

}  // namespace Pelmora::Platform
