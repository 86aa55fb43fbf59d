#pragma once
// Text placed in the world (the floating income amounts); the window draws it facing the camera.

#include <string>

#include "platform/engine/component.h"
#include "platform/math/color.h"

namespace Pelmora::Platform {

class WorldText : public Component {
 public:
  std::string text;              // empty draws nothing
  Color color = Color::white();  // (1, 1, 1, 1)
  float fontSize = 4;            // a quarter of the line height in world units (4 = one unit); 4

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
