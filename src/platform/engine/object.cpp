/*
 * Ties an object's life to the counted lifeline through which Refs learn of its death.
 */
#include "platform/engine/object.h"

namespace Pelmora::Platform {

void Lifeline::Release(Lifeline* l) {
  if (l && --l->count == 0) delete l;
}

Object::Object() : _lifeline(new Lifeline{this, 1}) {}

Object::~Object() {
  ++s_deaths;
  // Cleared before the release, since remaining Refs keep the lifeline alive and read target.
  _lifeline->target = nullptr;
  Lifeline::Release(_lifeline);
}

}  // namespace Pelmora::Platform
