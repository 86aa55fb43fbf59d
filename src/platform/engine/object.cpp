#include "platform/engine/object.h"

namespace Pelmora::Platform {

Object::Object() : _lifeline(new Lifeline{this, 1}) {}

Object::~Object() {
  _lifeline->target = nullptr;
  Lifeline::Release(_lifeline);
}

}  // namespace Pelmora::Platform
