#pragma once
// A text drawn in the world at its object's pose (the merge announcement, floating amounts).

#include <string>

#include "platform/engine/component.h"
#include "platform/math/color.h"

namespace Pelmora::Platform {

class WorldText : public Component {
 public:
  std::string text;              // empty
  Color color = Color::white();  // (1, 1, 1, 1)
  float fontSize = 4;            // world units of a line's height; 4

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
