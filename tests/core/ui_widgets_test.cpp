// The animated widgets stepped at 1/60 s: the hider's fade and its start delay, the scaler's
// overshoot and its instant forms, the bouncer's period and the rotator's spin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ui_bouncer.h"
#include "core/ui_hider.h"
#include "core/ui_rotator.h"
#include "core/ui_scaler.h"
#include "platform/time/time.h"
#include "platform/ui/canvas_group.h"
#include "support/engine_fixture.h"

namespace Pelmora::HCPelmoraCore {
namespace {

using namespace Platform;

// The smooth step, written out here so that the widgets are checked against the curve itself.
double Smooth(double t) {
  // Holds the curve at its ends: without the clamp, t = 2 would give 3 * 4 - 2 * 8 = -4.
  t = std::clamp(t, 0.0, 1.0);
  return 3 * t * t - 2 * t * t * t;
}

class UIWidgetsTest : public Testing::EngineTest {
 protected:
  // A widget of type W on a new object with `Extra` beside it; `configure` runs before Awake, as
  // the authored fields would.
  template <class W, class Extra, class Configure>
  W* MakeWidget(Configure configure) {
    GameObject* go = Make("Widget");
    // An inactive object holds Awake back while components are added. SetActive(true) then runs it
    // with the configured fields set and `Extra` already there to be found.
    go->SetActive(false);
    go->AddComponent<Extra>();
    W* widget = go->AddComponent<W>();
    configure(*widget);
    go->SetActive(true);
    return widget;
  }
  template <class W, class Extra>
  W* MakeWidget() {
    return MakeWidget<W, Extra>([](W&) {});
  }
};

TEST_F(UIWidgetsTest, HiderFadesAlongTheSmoothStepOverAThirdOfASecondOfUnscaledTime) {
  UIHider* hider = MakeWidget<UIHider, CanvasGroup>();
  CanvasGroup* group = hider->GetComponent<CanvasGroup>();
  // One second uses up the hider's 0.5 s start delay, so the fade begins on the first frame after
  // Hide().
  Step(60);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  // Scaled time runs at half speed from here: a fade by scaled time would take twice as long.
  Time::setTimeScale(0.5f);
  hider->Hide();
  // The fade takes 0.3 s, so one frame advances it by 1/18. Eighteen frames cover it, and the
  // nineteenth leaves room for rounding and shows that the end value holds.
  const double perFrame = (1.0 / 60) / 0.3;
  for (int frame = 1; frame <= 19; ++frame) {
    Step(1);
    const double progress = std::min(frame * perFrame, 1.0);
    // Hiding reads the curve backwards, from 1 to 0: at frame 9 progress is 0.5 and the alpha is
    // Smooth(0.5) = 0.5.
    EXPECT_NEAR(group->alpha, Smooth(1 - progress), 1e-5) << "frame " << frame << " of the fade";
    EXPECT_FALSE(group->interactable) << "switched at the first apply, not at the end";
    EXPECT_FALSE(group->blocksRaycasts);
  }
  EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(UIWidgetsTest, HiderWaitsForItsStartDelayBeforeFading) {
  UIHider* hider = MakeWidget<UIHider, CanvasGroup>();
  CanvasGroup* group = hider->GetComponent<CanvasGroup>();
  hider->Hide();
  // 29 frames are about 0.483 s, just short of the delay. The 30th reaches 0.5 s and already
  // applies the first part of the fade.
  Step(29);
  EXPECT_FLOAT_EQ(group->alpha, 1) << "0.5 s of the element's life have not passed";
  EXPECT_TRUE(group->interactable) << "nothing applied during the delay";
  Step(1);
  EXPECT_LT(group->alpha, 1);
  // Together with the frame above this makes 19 frames of fading, one more than the 18 that 0.3 s
  // needs.
  Step(18);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  hider->Show();
  Step(1);
  EXPECT_GT(group->alpha, 0) << "the delay is never counted again";
  EXPECT_TRUE(group->interactable);
}

TEST_F(UIWidgetsTest, HiderAuthoredHiddenStartsHiddenAndCustomAlphasBlend) {
  UIHider* hider = MakeWidget<UIHider, CanvasGroup>([](UIHider& h) {
    h.isHidden = true;
    h.showAlpha = 0.8f;
    h.hideAlpha = 0.2f;
  });
  CanvasGroup* group = hider->GetComponent<CanvasGroup>();
  // No frame has been stepped, so the authored state has to be in place as soon as the object is
  // active, not reached by a fade.
  EXPECT_FLOAT_EQ(group->alpha, 0.2f);
  EXPECT_FALSE(group->interactable);
  hider->ShowInstantly();
  EXPECT_FLOAT_EQ(group->alpha, 0.8f);
  EXPECT_TRUE(group->blocksRaycasts);
}

TEST_F(UIWidgetsTest, HiderWithoutCanvasGroupDoesNothing) {
  // Only a RectTransform sits beside the hider, so there is no group to fade. The calls and 40
  // frames of updates must pass without one, and the hidden state is still recorded.
  UIHider* hider = MakeWidget<UIHider, RectTransform>();
  hider->HideInstantly();
  Step(40);
  EXPECT_TRUE(hider->isHidden);
}

TEST_F(UIWidgetsTest, ScalerInstantFormsJumpToTheirEndScale) {
  // Unequal axes show that the end scale is applied axis by axis and not as a single factor.
  UIScaler* scaler = MakeWidget<UIScaler, RectTransform>([](UIScaler& s) { s.maxScale = {2, 3, 1}; });
  Transform* t = scaler->transform();
  scaler->HideInstantly();
  EXPECT_EQ(t->localScale(), Vector3::zero());
  scaler->ShowInstantly();
  EXPECT_EQ(t->localScale(), Vector3(2, 3, 1)) << "no overshoot at the end of showing";
}

TEST_F(UIWidgetsTest, ScalerShowsWithAnOvershootPeakingNear1097) {
  UIScaler* scaler = MakeWidget<UIScaler, RectTransform>([](UIScaler& s) { s.isHidden = true; });
  Transform* t = scaler->transform();
  EXPECT_EQ(t->localScale(), Vector3::zero()) << "hidden when created";
  Step(40);
  scaler->Show();
  std::vector<float> scales;
  // Showing takes 0.5 s, which is 30 frames; the two extra frames show that the scale stays at 1
  // afterwards.
  for (int frame = 0; frame < 32; ++frame) {
    Step(1);
    scales.push_back(t->localScale().x);
    EXPECT_FLOAT_EQ(t->localScale().y, scales.back()) << "uniform";
  }
  const auto peak = std::max_element(scales.begin(), scales.end());
  EXPECT_NEAR(*peak, 1.097f, 0.003f);
  // Element 0 is the state after frame 1, hence the + 1. Dividing by the 30 frames of the
  // animation turns a frame number into t, so 0.77 is near frame 23.
  EXPECT_NEAR(static_cast<float>(peak - scales.begin() + 1) / 30.0f, 0.77f, 0.04f) << "near t = 0.77";
  const auto firstAboveOne = std::find_if(scales.begin(), scales.end(), [](float s) { return s > 1; });
  // Guards the step back on the next line, which needs an element in front of the one found.
  ASSERT_NE(firstAboveOne, scales.begin());
  EXPECT_LT(*(firstAboveOne - 1), 1.0f) << "grows through 1 before the peak";
  // scales[27] is frame 28, t = 0.93, where the scale must not have settled yet; scales[29] is
  // frame 30, the full 0.5 s.
  EXPECT_NE(scales[27], 1.0f);
  EXPECT_FLOAT_EQ(scales[29], 1.0f) << "settled after 0.5 s";
  EXPECT_FLOAT_EQ(scales.back(), 1.0f);
}

TEST_F(UIWidgetsTest, ScalerHidesWithoutOvershoot) {
  UIScaler* scaler = MakeWidget<UIScaler, RectTransform>();
  Step(40);
  scaler->Hide();
  float previous = scaler->transform()->localScale().x;
  for (int frame = 0; frame < 31; ++frame) {
    Step(1);
    const float now = scaler->transform()->localScale().x;
    // Comparing with the frame before rules out a curve that swells before it shrinks, as the one
    // for showing does near its end.
    EXPECT_LE(now, previous) << "frame " << frame;
    EXPECT_LE(now, 1.0f);
    previous = now;
  }
  EXPECT_FLOAT_EQ(previous, 0);
}

TEST_F(UIWidgetsTest, BouncerPulsesOncePerBounceTimePlusOneFrame) {
  UIBouncer* bouncer = MakeWidget<UIBouncer, RectTransform>();
  std::vector<float> scales;
  // 124 frames hold four periods of 31. A pulse already under way in the first sample has no
  // resting frame before it and is not counted, which still leaves three starts.
  for (int frame = 0; frame < 124; ++frame) {
    Step(1);
    scales.push_back(bouncer->transform()->localScale().x);
  }
  // Pulse starts: the first frame above 1 after a frame at 1.
  std::vector<int> starts;
  for (size_t i = 1; i < scales.size(); ++i) {
    if (scales[i] > 1 && scales[i - 1] == 1.0f) starts.push_back(static_cast<int>(i));
  }
  ASSERT_GE(starts.size(), 3u);
  // A pulse lasts 0.5 s, 30 frames, and one more frame passes before the next begins.
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 31) << "pulse " << i;
  const auto peak = std::max_element(scales.begin() + starts[1], scales.begin() + starts[2]);
  EXPECT_NEAR(*peak, 1.05f, 0.001f);
  // starts[1] is the first frame of its pulse, hence the + 1. The peak at 0.375 is the middle of
  // the moving three quarters, near frame 11 of 30.
  EXPECT_NEAR(static_cast<float>(peak - scales.begin() - starts[1] + 1) / 30.0f, 0.375f, 0.04f);
  // The last quarter of the period rests at 1.
  for (int i = starts[1] + 23; i < starts[2]; ++i) EXPECT_EQ(scales[static_cast<size_t>(i)], 1.0f) << i;
}

TEST_F(UIWidgetsTest, BouncerSwitchedOffRestsAtScaleOneAndStartsAFreshPulse) {
  UIBouncer* bouncer = MakeWidget<UIBouncer, RectTransform>();
  Step(10);
  // Ten frames in, the pulse is close to its peak, so switching off has a visible scale to reset.
  ASSERT_GT(bouncer->transform()->localScale().x, 1);
  bouncer->SetIsBouncing(false);
  EXPECT_FALSE(bouncer->IsBouncing());
  for (int frame = 0; frame < 40; ++frame) {
    Step(1);
    EXPECT_EQ(bouncer->transform()->localScale(), Vector3::one());
  }
  bouncer->SetIsBouncing(true);
  Step(1);
  const float first = bouncer->transform()->localScale().x;
  EXPECT_GT(first, 1);
  // A pulse resumed where it stopped would be near its peak of 1.05 and fail this bound, while the
  // first frame of a fresh one is barely above 1.
  EXPECT_LT(first, 1.01f) << "from the start of a pulse, not from where it was stopped";
}

TEST_F(UIWidgetsTest, RotatorTurnsClockwiseAt40DegreesPerSecondOfUnscaledTime) {
  UIRotator* rotator = MakeWidget<UIRotator, RectTransform>();
  Time::setTimeScale(0.25f);
  Step(60);
  const Vector3 right = rotator->transform()->right();
  // 60 frames are one second, so the turn is 40 degrees. By scaled time, at 0.25, it would be only
  // 10.
  const float radians = 40 * Mathf::Deg2Rad;
  EXPECT_NEAR(right.x, std::cos(radians), 1e-4);
  EXPECT_NEAR(right.y, -std::sin(radians), 1e-4) << "clockwise: the right axis turns down";
  rotator->SetIsRotation(false);
  Step(30);
  EXPECT_NEAR(rotator->transform()->right().y, -std::sin(radians), 1e-4) << "holds while not rotating";
}

}  // namespace
}  // namespace Pelmora::HCPelmoraCore
