#pragma once
// A flat picture drawn in the world at its object's pose, tinted by its colour.

#include <string>

#include "platform/engine/component.h"
#include "platform/math/color.h"

namespace Pelmora::Platform {

class SpriteRenderer : public Component {
 public:
  Color color = Color::white();  // tint; (1, 1, 1, 1)
  bool shown = true;             // drawn at all; true
  std::string sprite;            // name of the picture; empty for a plain square

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
