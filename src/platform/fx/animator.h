#pragma once
// An animation controller: named states, each playing an authored clip (animation_clip.h) over
// its object and the objects below it, and named boolean parameters that can choose the state.
//
// Time: the playing clip advances every frame by the engine's frame time times `speed`; a game
// component that wants its animation to follow a speed factor sets `speed`. A clip that loops
// wraps at its length; one that does not holds its last pose and ends. Headless runs and the
// window advance clips alike (this is a component's Update, nothing is drawn here).
//
// States chosen by parameters: a state with a `condition` is chosen while that boolean
// parameter is true (the first such state in list order wins); when none is true the default
// state plays. A SetBool that changes the chosen state plays the new one from its start; one
// that does not leaves the playing clip alone. Play(name) plays a state from its start whatever
// the parameters say, until a parameter changes the choice again.

#include <map>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/fx/animation_clip.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/time/time.h"

namespace Pelmora::Platform {

struct AnimatorState {
  std::string name;                    // Play(name) plays it
  AssetRef<const AnimationClip> clip;  // what it plays; absent plays nothing
  std::string condition;               // boolean parameter that chooses it; "" none

  void DeclareFields(FieldVisitor& fields);
};

class Animator : public Component {
 public:
  std::vector<AnimatorState> states;  // designer-set
  std::string defaultState;           // played at the start and when no condition holds; "" none
  float speed = 1;                    // clip seconds per second of frame time; 1

  // The boolean parameter `name`; false when never set.
  bool GetBool(const std::string& name) const;
  // Sets the parameter; plays the state it now chooses when that differs from the one playing.
  void SetBool(const std::string& name, bool value);
  // Plays the state `stateName` from its start and poses its first frame at once. An unknown
  // name stops the playing clip (its pose stays) and is still recorded as the state.
  void Play(const std::string& stateName);
  // The state last played; empty before any.
  const std::string& currentState() const { return _state; }
  // Seconds into the playing clip (wrapped for a looping one); 0 before any.
  float time() const { return _time; }
  // Whether a clip is playing: false before any, and once a clip that does not loop has ended.
  bool isPlaying() const { return _playing; }
  // Times SetBool has been called, for inspection.
  int setCount() const { return _setCount; }

  // Faults of the states' curves against the objects below this one: targets that are not
  // there, properties the target cannot take, an "active" curve that would switch off another
  // Animator (animators advance in one run, which none of them may switch off). One line each,
  // naming the state and the curve.
  std::vector<std::string> CheckBindings() const;

  // The frame's run of animators: each advances by the frame time, as its Update would.
  template <class T>
  static void UpdateBatched(UpdateBatch& batch);

  void DeclareFields(FieldVisitor& fields) override;

 protected:
  // Plays the state the parameters choose (or the default) unless a state was played already.
  void Start() override;
  void Update() override;

 private:
  // One curve tied to the field it writes. The target may go (destroyed): then it is skipped.
  struct Binding {
    const AnimationCurve* curve = nullptr;
    Ref<Component> target;  // the Transform, GameObject's component or CanvasGroup written
    int kind = 0;           // what is written (see animator.cpp)
    int axis = 0;           // axis or colour channel
    size_t turn = 0;        // rotation curves: index into _turns
    size_t cursor = 0;      // the curve's segment at the last evaluation
  };
  // An object some curve turns: its rotation when first bound and this frame's angles.
  struct Turn {
    Ref<Component> transform;
    Quaternion base;
    Vector3 angles;
  };
  const AnimatorState* FindState(const std::string& name) const;
  // The state the parameters choose: the first whose condition holds, else the default.
  const std::string& ChosenState() const;
  void BindAll();
  // Writes the bindings' values at the current time: all of them, or only the curves that
  // change (the constant ones were written when the state began).
  void Apply(bool all);
  void Advance(float deltaTime);

  std::map<std::string, bool, std::less<>> _bools;
  std::string _state;
  const AnimationClip* _clip = nullptr;       // the playing state's clip; null for none
  std::vector<Binding>* _bindings = nullptr;  // the playing state's: the changing curves first
  size_t _changing = 0;                       // how many of them change over time
  float _time = 0;
  bool _playing = false;
  bool _bound = false;
  int _setCount = 0;
  std::vector<std::vector<Binding>> _stateBindings;  // one list per state, made at the first play
  std::vector<size_t> _stateChanging;                // per state: its bindings whose curves change
  std::vector<Turn> _turns;
};

template <class T>
void Animator::UpdateBatched(UpdateBatch& batch) {
  const float dt = Time::deltaTime();
  for (; batch.done < batch.count; ++batch.done) static_cast<Animator*>(batch.items[batch.done])->Advance(dt);
}

}  // namespace Pelmora::Platform
