// Clips played by the Animator: curve values at chosen times, playback frame by frame at the
// headless 1/60 s, the playback speed, looping, Play restarting, parameters choosing states, and
// the check of curves against the objects below the animator.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/transform.h"
#include "platform/fx/animation_clip.h"
#include "platform/fx/animator.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

// Builds small clips in code, plays them on a three-level object tree and compares the pose after
// a counted number of frames with values worked out by hand. Curve evaluation is first checked
// alone, without a scene. The animator tests then add states, start one through Play or a
// parameter, advance with Step and read back transforms, colours and the animator's own time.
// States hold pointers to clips that are locals of each test, so a clip has to stay alive while
// the animator plays it.
AnimationCurve Curve(std::string path, std::string property, std::vector<Keyframe> keys,
                     CurveInterpolation interpolation = CurveInterpolation::Linear) {
  AnimationCurve c;
  c.path = std::move(path);
  c.property = std::move(property);
  c.keys = std::move(keys);
  // A step property overrides the interpolation asked for, so an "active" curve made with the
  // Linear default still switches at its keys instead of blending.
  c.interpolation = IsStepProperty(c.property) ? CurveInterpolation::Step : interpolation;
  return c;
}

struct CurveCase {
  const char* name;
  CurveInterpolation interpolation;
  float time;
  float expected;
};

class CurveEvaluation : public ::testing::TestWithParam<CurveCase> {};

// Keys (0, 2), (1, 6), (3, 0).
TEST_P(CurveEvaluation, ValueAtTime) {
  const CurveCase& c = GetParam();
  // Evaluate is called directly, so the empty path is never looked up. The property must not be a
  // step property, or Curve would replace the interpolation under test.
  AnimationCurve curve = Curve("", "localPosition.x", {{0, 2}, {1, 6}, {3, 0}}, c.interpolation);
  EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f);
  // The search that starts from the segment of the last call finds the same, whichever segment
  // that was (a looping clip jumps back to the first).
  for (size_t start : {0u, 1u, 5u}) {
    // Three keys make two segments, so 5 is a start beyond the last one and must still give the
    // right value.
    size_t cursor = start;
    EXPECT_NEAR(curve.Evaluate(c.time, cursor), c.expected, 1e-5f) << "from segment " << start;
  }
}

// Linear at 0.25 gives 2 + 4 * 0.25 = 3, and at 2.5, three quarters of the way from 6 to 0, gives
// 1.5. Smooth eases by 3u² - 2u³: u = 0.25 gives 0.15625, and u = 0.5 gives one half, hence 3 at
// time 2. Times outside the keys take the nearest end's value. The names become test names, so
// they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Keys, CurveEvaluation,
                         ::testing::Values(CurveCase{"LinearBeforeTheFirstKey", CurveInterpolation::Linear, -1, 2},
                                           CurveCase{"LinearOnAKey", CurveInterpolation::Linear, 1, 6},
                                           CurveCase{"LinearAQuarterIn", CurveInterpolation::Linear, 0.25f, 3},
                                           CurveCase{"LinearDownhill", CurveInterpolation::Linear, 2.5f, 1.5f},
                                           CurveCase{"LinearAfterTheLastKey", CurveInterpolation::Linear, 9, 0},
                                           CurveCase{"SmoothAQuarterIn", CurveInterpolation::Smooth, 0.25f,
                                                     2 + 4 * 0.15625f},
                                           CurveCase{"SmoothHalfway", CurveInterpolation::Smooth, 2, 3},
                                           CurveCase{"StepHoldsTheKeyBefore", CurveInterpolation::Step, 2.9f, 6},
                                           CurveCase{"StepTakesTheKeyOnItsTime", CurveInterpolation::Step, 3, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

// The tree is Announcement, Banner, Label, with the animator on the top object. Curve paths start
// below it, so the label is "Banner/Label" and the root's name never appears in a path.
class AnimatorTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root = Make("Announcement");
    child = Make("Banner");
    child->transform()->SetParent(root->transform(), false);
    label = Make("Label");
    label->transform()->SetParent(child->transform(), false);
    text = label->AddComponent<Text>();
    // Each channel has a value of its own, so a write to the wrong one shows.
    text->color = {0.2f, 0.4f, 0.6f, 1};
    animator = root->AddComponent<Animator>();
  }

  // A state named `name` playing `clip`, chosen by `condition` when given.
  void AddState(const std::string& name, const AnimationClip& clip, const std::string& condition = "") {
    AnimatorState s;
    s.name = name;
    // Only the address is kept: passing a temporary such as Slide(true) straight in would leave it
    // dangling, and later edits to the clip are seen through the state.
    s.clip = &clip;
    // An empty condition does not count as holding. Otherwise a state without one, listed first,
    // would win over every later state.
    s.condition = condition;
    animator->states.push_back(s);
  }

  float X() const { return child->transform()->localPosition().x; }

  GameObject* root = nullptr;
  GameObject* child = nullptr;
  GameObject* label = nullptr;
  Text* text = nullptr;
  Animator* animator = nullptr;
};

// Position x from 0 to 10 over 1 s: one frame of 1/60 s moves it 1/6.
AnimationClip Slide(bool loop) {
  AnimationClip clip;
  clip.length = 1;
  clip.loop = loop;
  clip.curves = {Curve("Banner", "localPosition.x", {{0, 0}, {1, 10}})};
  return clip;
}

TEST_F(AnimatorTest, PlayPosesTheFirstFrameAtOnceThenAdvancesByTheFrameTime) {
  AnimationClip clip = Slide(false);
  AddState("Slide", clip);
  // x starts away from the clip's 0, so reading 0 after Play proves that Play itself wrote the
  // pose.
  child->transform()->setLocalPosition({5, 1, 2});
  animator->Play("Slide");
  EXPECT_EQ(X(), 0) << "the clip's start, before any frame";
  EXPECT_EQ(child->transform()->localPosition().y, 1) << "fields without a curve stay";
  // 15 frames are 0.25 s, so x is 2.5; 30 more make 0.75 s and 7.5. Posing the first frame in Play
  // uses up no time.
  Step(15);
  EXPECT_NEAR(X(), 2.5f, 1e-3f);
  EXPECT_NEAR(animator->time(), 0.25f, 1e-5f);
  Step(30);
  EXPECT_NEAR(X(), 7.5f, 1e-3f);
}

TEST_F(AnimatorTest, AClipThatDoesNotLoopHoldsItsLastPoseAndEnds) {
  AnimationClip clip = Slide(false);
  AddState("Slide", clip);
  animator->Play("Slide");
  // 59 frames stop just short of the 1 s length; the next one reaches it.
  Step(59);
  EXPECT_TRUE(animator->isPlaying());
  Step(1);
  EXPECT_NEAR(X(), 10, 1e-3f);
  EXPECT_FALSE(animator->isPlaying()) << "ended at its length";
  // Moved off the final 10, so any further write by the clip would be noticed.
  child->transform()->setLocalPosition({3, 0, 0});
  Step(30);
  EXPECT_EQ(X(), 3) << "an ended clip writes nothing more";
}

TEST_F(AnimatorTest, ALoopingClipWrapsAtItsLength) {
  AnimationClip clip = Slide(true);
  AddState("Slide", clip);
  animator->Play("Slide");
  Step(75);  // 1.25 s
  EXPECT_TRUE(animator->isPlaying());
  // One length is taken off the 1.25 s, and x follows the wrapped time.
  EXPECT_NEAR(animator->time(), 0.25f, 1e-4f);
  EXPECT_NEAR(X(), 2.5f, 1e-3f);
}

TEST_F(AnimatorTest, SpeedScalesThePlayback) {
  AnimationClip clip = Slide(false);
  AddState("Slide", clip);
  animator->speed = 2.5f;
  animator->Play("Slide");
  Step(12);  // 0.2 s of frames, 0.5 s of clip
  EXPECT_NEAR(X(), 5, 1e-3f);
  // Speed is read as playback goes on, so a change takes effect without another Play.
  animator->speed = 0;
  Step(12);
  EXPECT_NEAR(X(), 5, 1e-3f) << "speed 0 pauses";
}

TEST_F(AnimatorTest, PlayRestartsAPlayingStateFromItsStart) {
  AnimationClip clip = Slide(false);
  AddState("Slide", clip);
  animator->Play("Slide");
  Step(40);
  animator->Play("Slide");
  EXPECT_EQ(X(), 0);
  EXPECT_EQ(animator->time(), 0);
  // 6 frames are 0.1 s, so x is 1. Had the 40 earlier frames still counted, it would be near 7.7.
  Step(6);
  EXPECT_NEAR(X(), 1, 1e-3f);
  // After its end, Play runs it again.
  Step(100);
  ASSERT_FALSE(animator->isPlaying());
  animator->Play("Slide");
  EXPECT_TRUE(animator->isPlaying());
  EXPECT_EQ(X(), 0);
}

TEST_F(AnimatorTest, CurvesSwitchObjectsAndBlendOneColourChannel) {
  AnimationClip clip;
  clip.length = 1;
  // "localScale" without an axis drives y as well: 0.25 s into 0 to 2 gives 0.5. The alpha keys
  // end at 0.5 s, so the same moment is halfway between them.
  clip.curves = {Curve("Banner", "active", {{0, 1}, {0.5f, 0}}), Curve("Banner/Label", "color.a", {{0, 0}, {0.5f, 1}}),
                 Curve("Banner", "localScale", {{0, 0}, {1, 2}})};
  AddState("Show", clip);
  // Starts inactive, so the key at time 0 has to switch it on during Play.
  child->SetActive(false);
  animator->Play("Show");
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(text->color.a, 0);
  Step(15);
  EXPECT_NEAR(text->color.a, 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(text->color.r, 0.2f) << "the other channels stay as set";
  EXPECT_NEAR(child->transform()->localScale().y, 0.5f, 1e-3f);
  Step(15);
  EXPECT_FALSE(child->activeSelf()) << "an active curve steps at its key";
}

TEST_F(AnimatorTest, RotationCurvesTurnOnTopOfTheAuthoredRotation) {
  AnimationClip clip;
  clip.length = 1;
  clip.curves = {Curve("Banner", "localRotation.y", {{0, 0}, {1, 90}})};
  AddState("Turn", clip);
  Quaternion authored = Quaternion::Euler(0, 0, 30);
  child->transform()->setLocalRotation(authored);
  animator->Play("Turn");
  Step(60);
  // The curve's turn is multiplied on the right, about the object's own axes after the authored
  // rotation; the other order gives a different pose.
  Quaternion expected = authored * Quaternion::Euler(0, 90, 0);
  EXPECT_LT(Quaternion::Angle(child->transform()->localRotation(), expected), 0.1f);
  animator->Play("Turn");  // restarting does not pile the turns up
  // At time 0 the curve adds no turn. If the restart took the current pose as its base, the result
  // would be 90 degrees off.
  EXPECT_LT(Quaternion::Angle(child->transform()->localRotation(), authored), 0.1f);
}

TEST_F(AnimatorTest, ParametersChooseTheStateAndOnlyAChangeOfChoiceRestarts) {
  AnimationClip idle, run, jump;
  for (AnimationClip* c : {&idle, &run, &jump}) {
    c->length = 1;
    c->loop = true;
  }
  // The clips cover separate x values (-1, 0 to 10, and 100), so X() tells which one posed the
  // banner.
  idle.curves = {Curve("Banner", "localPosition.x", {{0, -1}, {1, -1}})};
  run.curves = {Curve("Banner", "localPosition.x", {{0, 0}, {1, 10}})};
  jump.curves = {Curve("Banner", "localPosition.x", {{0, 100}, {1, 100}})};
  AddState("Idle", idle);
  AddState("Run", run, "IsRun");
  AddState("Jump", jump, "IsJump");
  animator->defaultState = "Idle";
  Step(1);  // the first frame starts the default state
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_EQ(X(), -1);

  animator->SetBool("IsRun", true);
  // SetBool switches at once, without waiting for a frame.
  EXPECT_EQ(animator->currentState(), "Run");
  Step(30);
  animator->SetBool("IsRun", true);  // the same choice: the clip goes on
  animator->SetBool("Unrelated", true);
  // 30 frames are 0.5 s; a restart by either SetBool would have put the time back to 0.
  EXPECT_NEAR(animator->time(), 0.5f, 1e-4f);

  animator->SetBool("IsJump", true);
  EXPECT_EQ(animator->currentState(), "Run") << "the first state in the list whose condition holds wins";
  animator->SetBool("IsRun", false);
  EXPECT_EQ(animator->currentState(), "Jump");
  animator->SetBool("IsJump", false);
  EXPECT_EQ(animator->currentState(), "Idle") << "back to the default when no condition holds";
  EXPECT_EQ(X(), -1);

  animator->Play("Jump");  // by name, whatever the parameters say
  EXPECT_EQ(X(), 100);
}

TEST_F(AnimatorTest, AStateWithoutAClipOrAnUnknownNameStopsThePlayingClip) {
  AnimationClip clip = Slide(true);
  AddState("Slide", clip);
  AnimatorState empty;
  empty.name = "Empty";
  animator->states.push_back(empty);
  animator->Play("Slide");
  Step(6);
  // Each round plays Slide again first, so there is a running clip to stop.
  for (const char* name : {"Empty", "Nowhere"}) {
    animator->Play("Slide");
    Step(6);
    animator->Play(name);
    // The requested name is reported even when no state has it, so currentState alone does not
    // prove that a state exists.
    EXPECT_EQ(animator->currentState(), name);
    EXPECT_FALSE(animator->isPlaying());
    float x = X();
    Step(6);
    EXPECT_EQ(X(), x) << name;
  }
}

TEST_F(AnimatorTest, ADestroyedTargetIsSkipped) {
  AnimationClip clip;
  clip.length = 1;
  // The label's curve comes first, so skipping it must not end the pass before the banner's curve.
  clip.curves = {Curve("Banner/Label", "color.a", {{0, 0}, {1, 1}}),
                 Curve("Banner", "localPosition.x", {{0, 0}, {1, 10}})};
  AddState("Show", clip);
  animator->Play("Show");
  Destroy(label);
  Step(30);
  EXPECT_NEAR(X(), 5, 1e-3f) << "the other curves go on";
}

TEST_F(AnimatorTest, CheckBindingsNamesEveryCurveThatCannotBeBound) {
  AnimationClip clip;
  clip.name = "animations/show.json";
  clip.length = 1;
  // The first curve is sound and must bring no fault; the other four each fail for a different
  // reason.
  clip.curves = {Curve("Banner/Label", "color.a", {{0, 1}}), Curve("Banner/Gone", "active", {{0, 1}}),
                 Curve("Banner", "alpha", {{0, 1}}), Curve("Banner", "shown", {{0, 1}}),
                 Curve("Banner", "localScale.w", {{0, 1}})};
  AddState("Show", clip);
  AddState("Show", clip);
  animator->defaultState = "Hide";
  std::vector<std::string> faults = animator->CheckBindings();
  const char* expected[] = {
      "defaultState: no state is named \"Hide\"",
      "states[0].clip: animations/show.json: curve \"Banner/Gone\" active: no object \"Banner/Gone\" below "
      "Announcement",
      "states[0].clip: animations/show.json: curve \"Banner\" alpha: Banner has no CanvasGroup for an alpha",
      "states[0].clip: animations/show.json: curve \"Banner\" shown: Banner has no SpriteRenderer or MeshRenderer to "
      "show",
      "states[0].clip: animations/show.json: curve \"Banner\" localScale.w: not a property a clip can animate",
  };
  // The repeated state shares the faulty clip and may add faults of its own after these, so the
  // count is only a lower bound. It must be asserted because faults[5] is read below.
  ASSERT_GE(faults.size(), std::size(expected) + 1);
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(faults[i], expected[i]);
  EXPECT_EQ(faults[5], "states[1].name: \"Show\" names an earlier state too");
  child->AddComponent<CanvasGroup>();
  animator->defaultState = "Show";
  animator->states.pop_back();
  // The tail goes first, while the indexes still match the list above; removing index 1 first
  // would shift "shown" out of the erased range. The label's color.a and the banner's alpha
  // remain, and alpha now has its CanvasGroup.
  clip.curves.erase(clip.curves.begin() + 3, clip.curves.end());
  clip.curves.erase(clip.curves.begin() + 1);
  EXPECT_TRUE(animator->CheckBindings().empty());
}

}  // namespace
}  // namespace Pelmora::Testing
