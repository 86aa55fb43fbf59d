#pragma once
// An animation controller model: named boolean parameters and the state it plays. The window
// poses the model from them; headless runs keep the values.

#include <map>
#include <string>

#include "platform/engine/component.h"

namespace Pelmora::Platform {

class Animator : public Component {
 public:
  // The boolean parameter `name`; false when never set.
  bool GetBool(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  // Plays the state `stateName` from its start.
  void Play(const std::string& stateName);
  // The state last played by name; empty before any.
  const std::string& currentState() const { return _state; }
  // Times SetBool has been called, for inspection.
  int setCount() const { return _setCount; }

  void DeclareFields(FieldVisitor& fields) override;

 private:
  std::map<std::string, bool, std::less<>> _bools;
  std::string _state;
  int _setCount = 0;
};

}  // namespace Pelmora::Platform
