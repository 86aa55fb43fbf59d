#include "platform/fx/animator.h"

namespace Pelmora::Platform {

bool Animator::GetBool(const std::string& name) const {
  auto it = _bools.find(name);
  return it != _bools.end() && it->second;
}

void Animator::SetBool(const std::string& name, bool value) {
  ++_setCount;
  auto it = _bools.find(name);
  if (it == _bools.end()) {
    _bools.emplace(name, value);
  } else {
    it->second = value;
  }
}

void Animator::Play(const std::string& stateName) { _state = stateName; }

void Animator::DeclareFields(FieldVisitor& fields) { fields("state", _state); }

}  // namespace Pelmora::Platform
