/*
 * Hands the shape, colour and visibility to a field visitor by name.
 */
#include "platform/fx/mesh_renderer.h"

namespace Pelmora::Platform {

void MeshRenderer::DeclareFields(FieldVisitor& fields) {
  fields("shape", shape);
  fields("color", color);
  fields("shown", shown);
}

}  // namespace Pelmora::Platform
