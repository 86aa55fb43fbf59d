/*
 * Plays animation clips by state name, resolving each curve to a component once and then writing
 * sampled values to it every frame. SetBool and Start pick a state from the bool parameters and
 * hand it to Play, which binds the curves if needed and poses all of them at time 0. Update then
 * advances the time and rewrites only the curves whose value changes. Bindings point into the
 * clips' curves and are kept by state index, so states and curves must not be rearranged while
 * they are in use. CheckBindings resolves the same targets without writing anything and reports in
 * words what binding would skip.
 */
#include "platform/fx/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/fx/mesh_renderer.h"
#include "platform/time/time.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/world_text.h"

namespace Pelmora::Platform {

namespace {

constexpr float kEndTolerance = 1e-4f;  // seconds

// What a binding writes.
enum Kind : int {
  kActive,
  kPosition,  // axis 0..2
  kScaleAll,
  kScale,     // axis 0..2
  kRotation,  // axis 0..2
  kColor,     // channel 0..3 of the first coloured component
  kAlpha,     // CanvasGroup
  kShown,     // SpriteRenderer or MeshRenderer
};

// The axis stays 0 for kinds that have none.
struct Parsed {
  Kind kind;
  int axis;
};

// Whole names are tried first, then a prefix with one letter after it: "localPosition.y" gives
// kPosition with axis 1, "color.a" gives kColor with channel 3. The result is written only on
// success.
bool ParseProperty(const std::string& p, Parsed& out) {
  if (p == "active") return out = {kActive, 0}, true;
  if (p == "localScale") return out = {kScaleAll, 0}, true;
  if (p == "alpha") return out = {kAlpha, 0}, true;
  if (p == "shown") return out = {kShown, 0}, true;
  auto axisOf = [](char c) { return c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : -1; };
  auto suffix = [&](const char* prefix, Kind kind) {
    std::string_view pre(prefix);
    // The exact length makes the last character the one right after the prefix, so
    // "localPosition.xy" is refused.
    if (p.size() != pre.size() + 1 || p.compare(0, pre.size(), pre) != 0) return false;
    int a = axisOf(p.back());
    if (a < 0) return false;
    out = {kind, a};
    return true;
  };
  if (suffix("localPosition.", kPosition) || suffix("localScale.", kScale) || suffix("localRotation.", kRotation)) {
    return true;
  }
  if (p.size() == 7 && p.compare(0, 6, "color.") == 0) {
    const std::string_view channels = "rgba";
    size_t c = channels.find(p.back());
    if (c == std::string_view::npos) return false;
    out = {kColor, static_cast<int>(c)};
    return true;
  }
  return false;
}

// The object `path` names below `from` ("" is `from`), or null.
GameObject* Below(GameObject* from, const std::string& path) {
  GameObject* at = from;
  size_t start = 0;
  // "Banner/Title" first looks for "Banner" among the direct children, then continues at index 7
  // with "Title". Among children of the same name the first wins, and a missing name sets the
  // position to null, which ends the walk.
  while (at && start < path.size()) {
    size_t slash = path.find('/', start);
    std::string_view name(path.data() + start, (slash == std::string::npos ? path.size() : slash) - start);
    GameObject* next = nullptr;
    for (Transform* child : at->transform()->children()) {
      if (child->gameObject()->name() == name) {
        next = child->gameObject();
        break;
      }
    }
    at = next;
    start = slash == std::string::npos ? path.size() : slash + 1;
  }
  return at;
}

// The component a colour curve writes: the first of the coloured kinds on the object.
Component* Coloured(GameObject* go) {
  if (auto* c = go->GetComponent<Text>()) return c;
  if (auto* c = go->GetComponent<Image>()) return c;
  if (auto* c = go->GetComponent<WorldText>()) return c;
  if (auto* c = go->GetComponent<SpriteRenderer>()) return c;
  if (auto* c = go->GetComponent<MeshRenderer>()) return c;
  return nullptr;
}

// Bindings keep their target as a plain Component, so its concrete type is found again here before
// the colour can be reached.
Color* ColourOf(Component* c) {
  if (auto* t = Detail::ComponentAs<Text>(c)) return &t->color;
  if (auto* i = Detail::ComponentAs<Image>(c)) return &i->color;
  if (auto* w = Detail::ComponentAs<WorldText>(c)) return &w->color;
  if (auto* s = Detail::ComponentAs<SpriteRenderer>(c)) return &s->color;
  if (auto* m = Detail::ComponentAs<MeshRenderer>(c)) return &m->color;
  return nullptr;
}

Component* Drawn(GameObject* go) {
  if (auto* s = go->GetComponent<SpriteRenderer>()) return s;
  if (auto* m = go->GetComponent<MeshRenderer>()) return m;
  return nullptr;
}

// The component a curve of this kind writes on `go`, or null with `fault` saying why.
Component* TargetOf(GameObject* go, Kind kind, std::string& fault) {
  Component* c = nullptr;
  switch (kind) {
    case kColor:
      c = Coloured(go);
      if (!c) fault = "has no Text, Image, WorldText, SpriteRenderer or MeshRenderer for a colour";
      return c;
    case kAlpha:
      c = go->GetComponent<CanvasGroup>();
      if (!c) fault = "has no CanvasGroup for an alpha";
      return c;
    case kShown:
      c = Drawn(go);
      if (!c) fault = "has no SpriteRenderer or MeshRenderer to show";
      return c;
    // The remaining kinds bind to the transform and set no fault. For kActive it only serves to
    // reach the object.
    default: return go->transform();
  }
}

// An Animator other than `self` on `go` or below it, or null.
const Animator* OtherAnimatorAtOrBelow(const GameObject* go, const Animator* self) {
  // The search goes depth first and passes over self, because a curve with an empty path starts at
  // the animator's own object.
  for (const Animator* a : go->GetComponents<Animator>()) {
    if (a != self) return a;
  }
  for (const Transform* child : go->transform()->children()) {
    if (const Animator* a = OtherAnimatorAtOrBelow(child->gameObject(), self)) return a;
  }
  return nullptr;
}

}  // namespace

void AnimatorState::DeclareFields(FieldVisitor& fields) {
  fields("name", name);
  fields("clip", clip);
  fields("condition", condition);
}

// A parameter that was never set reads as false.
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
  // Only parameters that some state listens to can change the choice.
  bool chooses = false;
  for (const AnimatorState& s : states) chooses = chooses || (!s.condition.empty() && s.condition == name);
  if (!chooses) return;
  const std::string& chosen = ChosenState();
  // Choosing the state already current does not restart its clip, so a game may set the same bool
  // every frame. With no condition met and no default state, the current one goes on.
  if (!chosen.empty() && chosen != _state) Play(chosen);
}

// Returns a pointer into states, from which Play works out the index; of two states with the same
// name the first is found.
const AnimatorState* Animator::FindState(const std::string& name) const {
  for (const AnimatorState& s : states) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// The order of states is their priority: with "Hit" listed before "Run" and both conditions true,
// "Hit" is chosen. The result refers into this animator's own strings, not to a copy.
const std::string& Animator::ChosenState() const {
  for (const AnimatorState& s : states) {
    if (!s.condition.empty() && GetBool(s.condition)) return s.name;
  }
  return defaultState;
}

// Resolves the curves of every state, not just the one about to play, so that later changes of
// state need no search. Curves without a target are left out, and the rest still play.
void Animator::BindAll() {
  _stateBindings.assign(states.size(), {});
  _stateChanging.assign(states.size(), 0);
  _turns.clear();
  _bound = true;
  GameObject* self = gameObject();
  if (!self) return;
  for (size_t i = 0; i < states.size(); ++i) {
    const AnimationClip* clip = states[i].clip.Get();
    if (!clip) continue;
    for (const AnimationCurve& curve : clip->curves) {
      Parsed p{};
      GameObject* go = Below(self, curve.path);
      if (!ParseProperty(curve.property, p) || !go) {
        _bound = false;  // tried again at the next play: the object may come later
        continue;
      }
      std::string fault;
      Component* target = TargetOf(go, p.kind, fault);
      if (!target) {
        _bound = false;
        continue;
      }
      Binding b;
      // Points into the clip's own vector, so adding or removing curves there would leave this
      // binding dangling.
      b.curve = &curve;
      b.target = target;
      b.kind = p.kind;
      b.axis = p.axis;
      // All rotation curves on one object share a Turn, across axes and states, so their angles
      // combine over one base rotation, read at binding time.
      if (p.kind == kRotation) {
        size_t t = 0;
        while (t < _turns.size() && _turns[t].transform.Get() != target) ++t;
        if (t == _turns.size()) _turns.push_back({target, go->transform()->localRotation(), {}});
        b.turn = t;
      }
      _stateBindings[i].push_back(std::move(b));
    }
    // The curves that change come first: a frame writes only those.
    auto& list = _stateBindings[i];
    // With three changing curves out of five, the count becomes 3 and Apply(false) stops after the
    // first three. The partition is stable, so of two changing curves on the same property the
    // later one still has the last word.
    auto constantFrom =
        std::stable_partition(list.begin(), list.end(), [](const Binding& x) { return !x.curve->IsConstant(); });
    _stateChanging[i] = static_cast<size_t>(constantFrom - list.begin());
  }
}

// Starts from time 0 even if the state is already playing. An unknown name or a state without a
// clip is still recorded as the current state, but nothing plays and the last pose stays.
void Animator::Play(const std::string& stateName) {
  _state = stateName;
  _time = 0;
  const AnimatorState* state = FindState(stateName);
  _clip = state ? state->clip.Get() : nullptr;
  _playing = false;
  // Cleared before BindAll runs, since that replaces the lists this points into.
  _bindings = nullptr;
  if (!_clip) return;
  // Binds again after a pass that missed a target, or when the number of states has changed.
  if (!_bound || _stateBindings.size() != states.size()) BindAll();
  size_t index = static_cast<size_t>(state - states.data());
  _bindings = &_stateBindings[index];
  _changing = _stateChanging[index];
  for (Binding& binding : *_bindings) binding.cursor = 0;
  // Otherwise an axis that only the previous state turned would keep its angle in the new one.
  for (Turn& turn : _turns) turn.angles = {};
  _playing = true;
  // Constant curves are written here and not again until the next Play, so changes the game makes
  // to those properties meanwhile stay.
  Apply(true);
  // Stopping here also keeps Advance from taking a remainder by a length of zero.
  if (_clip->length <= 0) _playing = false;
}

void Animator::Start() {
  // A state is already set if Play or SetBool ran before Start; it is then left alone.
  if (_state.empty()) {
    const std::string& chosen = ChosenState();
    if (!chosen.empty()) Play(chosen);
  }
}

void Animator::Update() { Advance(Time::deltaTime()); }

void Animator::Advance(float deltaTime) {
  if (!_playing) return;
  _time += deltaTime * speed;
  // Frame times summed in single precision fall short of the length by a rounding: a clip of
  // 1 s ends at its 60th frame of 1/60 s, not its 61st.
  const float end = _clip->length - kEndTolerance;
  if (_clip->loop) {
    // For a clip of 1 s, a time of 1.02 wraps to 0.02. A time of 0.99995 counts as the end and
    // would wrap to -0.00005, which the max raises to 0. The remainder also covers a step longer
    // than the whole clip.
    if (_time >= end) _time = std::max(0.0f, std::fmod(_time + kEndTolerance, _clip->length) - kEndTolerance);
  } else if (_time >= end) {
    // Set to the exact length so that the final pose is sampled at the end, not a rounding before
    // or a frame after it.
    _time = _clip->length;
    _playing = false;  // this last pose stays
  }
  Apply(false);
}

// Works in two passes: the first writes every property except rotation, for which it only collects
// angles, and the second turns each object once its angles are all known.
void Animator::Apply(bool all) {
  if (!_bindings) return;
  bool turned = false;
  const size_t count = all ? _bindings->size() : _changing;
  for (size_t i = 0; i < count; ++i) {
    Binding& b = (*_bindings)[i];
    Component* target = b.target.Get();
    // A target that is gone is passed over, and the other curves carry on.
    if (!target) continue;
    float v = b.curve->Evaluate(_time, b.cursor);
    switch (b.kind) {
      case kActive: {
        GameObject* go = target->gameObject();
        bool on = v >= 0.5f;
        // SetActive is called only on a change, not on every frame the value holds.
        if (go->activeSelf() != on) go->SetActive(on);
        break;
      }
      case kPosition: {
        auto* t = static_cast<Transform*>(target);
        // Reads the whole position and replaces one axis, so the other two keep what other curves
        // or the game gave them.
        Vector3 p = t->localPosition();
        (b.axis == 0 ? p.x : b.axis == 1 ? p.y : p.z) = v;
        t->setLocalPosition(p);
        break;
      }
      case kScaleAll: static_cast<Transform*>(target)->setLocalScale({v, v, v}); break;
      case kScale: {
        auto* t = static_cast<Transform*>(target);
        Vector3 s = t->localScale();
        (b.axis == 0 ? s.x : b.axis == 1 ? s.y : s.z) = v;
        t->setLocalScale(s);
        break;
      }
      case kRotation: {
        // The angles outlast the call: a constant y curve is written only by Apply(true), and its
        // angle must still be there when a changing x curve turns the object on later frames.
        Vector3& a = _turns[b.turn].angles;
        (b.axis == 0 ? a.x : b.axis == 1 ? a.y : a.z) = v;
        turned = true;
        break;
      }
      case kColor:
        if (Color* c = ColourOf(target)) {
          (b.axis == 0 ? c->r : b.axis == 1 ? c->g : b.axis == 2 ? c->b : c->a) = v;
        }
        break;
      case kAlpha: static_cast<CanvasGroup*>(target)->alpha = v; break;
      case kShown:
        if (auto* s = Detail::ComponentAs<SpriteRenderer>(target)) {
          s->shown = v >= 0.5f;
        } else if (auto* m = Detail::ComponentAs<MeshRenderer>(target)) {
          m->shown = v >= 0.5f;
        }
        break;
      default: break;
    }
  }
  if (!turned) return;
  // An object with several rotation curves is visited once for each and gets the same rotation
  // every time.
  for (size_t i = 0; i < count; ++i) {
    const Binding& b = (*_bindings)[i];
    if (b.kind != kRotation) continue;
    Turn& turn = _turns[b.turn];
    if (auto* t = static_cast<Transform*>(turn.transform.Get())) {
      // With all three angles at 0 the first case applies and gives no turn.
      const Vector3 a = turn.angles;
      // One axis (the usual case) is one rotation; Euler order otherwise (z, then x, then y).
      Quaternion q = a.y == 0 && a.z == 0   ? Quaternion::AngleAxis(a.x, Vector3::right())
                     : a.x == 0 && a.z == 0 ? Quaternion::AngleAxis(a.y, Vector3::up())
                     : a.x == 0 && a.y == 0 ? Quaternion::AngleAxis(a.z, Vector3::forward())
                                            : Quaternion::Euler(a.x, a.y, a.z);
      // Starts from the stored base instead of the current rotation, so a curve holding 90 degrees
      // stays at 90 rather than adding up frame by frame.
      t->setLocalRotation(turn.base * q);
    }
  }
}

// Uses the same lookups as BindAll, which skips these curves silently. Without a game object only
// the state names are checked, as there is nothing to look below.
std::vector<std::string> Animator::CheckBindings() const {
  std::vector<std::string> faults;
  GameObject* self = gameObject();
  if (!defaultState.empty() && !FindState(defaultState)) {
    faults.push_back("defaultState: no state is named \"" + defaultState + "\"");
  }
  for (size_t i = 0; i < states.size(); ++i) {
    const AnimatorState& s = states[i];
    std::string where = "states[" + std::to_string(i) + "]";
    if (s.name.empty()) faults.push_back(where + ".name: a state needs a name");
    // Each earlier namesake adds a line, so three states with one name give three faults.
    for (size_t j = 0; j < i; ++j) {
      if (states[j].name == s.name && !s.name.empty()) {
        faults.push_back(where + ".name: \"" + s.name + "\" names an earlier state too");
      }
    }
    const AnimationClip* clip = s.clip.Get();
    if (!clip || !self) continue;
    for (const AnimationCurve& curve : clip->curves) {
      std::string what = where + ".clip: " + clip->name + ": curve \"" + curve.path + "\" " + curve.property;
      Parsed p{};
      if (!ParseProperty(curve.property, p)) {
        faults.push_back(what + ": not a property a clip can animate");
        continue;
      }
      GameObject* go = Below(self, curve.path);
      if (!go) {
        faults.push_back(what + ": no object \"" + curve.path + "\" below " + self->name());
        continue;
      }
      std::string fault;
      if (!TargetOf(go, p.kind, fault)) faults.push_back(what + ": " + go->name() + " " + fault);
      // This animator itself does not count, so a clip switching off its own object is reported
      // only if another Animator sits on or below that object.
      if (p.kind == kActive) {
        if (const Animator* other = OtherAnimatorAtOrBelow(go, this)) {
          faults.push_back(what + ": would switch off the Animator of " + other->gameObject()->name() +
                           " (switch an object beside it instead)");
        }
      }
    }
  }
  return faults;
}

// Of its own fields only the authored settings are declared; the current state, time, bools and
// bindings are not handed to the visitor here.
void Animator::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("states", states);
  fields("defaultState", defaultState);
  fields("speed", speed);
}

}  // namespace Pelmora::Platform
