/*
 * Presents the tint, visibility and picture name to a FieldVisitor.
 */
#include "platform/ui/sprite_renderer.h"

namespace Pelmora::Platform {

void SpriteRenderer::DeclareFields(FieldVisitor& fields) {
  fields("color", color);
  fields("shown", shown);
  fields("sprite", sprite);
}

}  // namespace Pelmora::Platform
