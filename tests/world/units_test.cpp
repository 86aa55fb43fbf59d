// Dragons and farmers on their paths: speed, the flight between paths, fire, the trail and the
// one-shot effects.

#include <gtest/gtest.h>

#include "core/constants.h"
#include "effects/global_speed_controller.h"
#include "platform/engine/instantiate.h"
#include "platform/time/time.h"
#include "support/world_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

// Places dragons and farmers on a straight path and a circle, advances simulated frames, and
// compares their distance, position and animator flags with values worked out by hand. The fixture
// loads a fresh scene holding both paths in one set before each test body. Tests then put a unit
// on a path with AddTrack, whose last argument picks immediate placement or a flight, and let Step
// run the frames. Sixty steps count as one second, which is why speeds per second are divided by
// 60 for a single frame.
class UnitsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Load([this](Scene& s) {
      line = AddLine(s, "Line", 10, 100);
      other = AddPath(s, "Circle", 10, 10, {0, 0, 50});
      AddSet(s, "Set", {line, other});
    });
  }
  Animator* AttackAnimator(Dragon* d) { return d->dragonAnimator->animator.Get(); }

  // Both stay null until the callback given to Load runs in SetUp, so they are usable only from
  // the test body on.
  TrackPath* line = nullptr;
  TrackPath* other = nullptr;
};

TEST_F(UnitsTest, DragonAdvancesByItsSpeedTimesTheSpeedFactor) {
  struct Case {
    float factor, perSecond;
  };
  for (Case c : {Case{1, 2.5f}, Case{2, 5.0f}}) {
    GlobalSpeedController::ChangeSpeed(c.factor);
    Dragon* d = NewDragon();
    line->AddTrack(d, 0, true);
    // The baseline is read after the first frame, so exactly sixty later frames are measured: at
    // factor 2 that is 60 * 5/60 = 5 units.
    Step(1);
    float before = d->distanceTravelled;
    Step(60);
    EXPECT_NEAR(d->distanceTravelled - before, c.perSecond, 1e-3) << "factor " << c.factor;
    // Drawn at the distance reached in the previous frame.
    EXPECT_NEAR(d->transform()->position().x, d->distanceTravelled - c.perSecond / 60, 1e-3);
    // Empties the line before the next case puts its own dragon at distance 0.
    line->RemoveTrack(d);
  }
}

TEST_F(UnitsTest, ImmediatePlacementPutsTheDragonOnItsPathAtOnce) {
  Dragon* d = NewDragon();
  line->AddTrack(d, 30, true);
  EXPECT_FALSE(d->isChangingPathSpline());
  EXPECT_NEAR(d->transform()->position().x, 30, 1e-3);
}

TEST_F(UnitsTest, FlightToANewPathEndsExactlyOnItsTargetThenFollowsThePath) {
  Dragon* d = NewDragon();
  line->AddTrack(d, 10, true);
  Step(1);
  Vector3 start = d->transform()->position();
  other->AddTrack(d, 0, false);
  ASSERT_TRUE(d->isChangingPathSpline());
  Vector3 target = d->startPosition();
  // Four units toward negative z from a point of the circle.
  Vector3 onPath = target + Vector3{0, 0, 4};
  EXPECT_NEAR(Vector3::Distance(onPath, Vector3{0, 0, 50}), 10, 0.01f);
  // The first step was taken inside AddTrack, at this frame's delta time.
  float step = d->changeLocationSpeed / 60;
  EXPECT_NEAR(Vector3::Distance(start, d->transform()->position()), step, 1e-3);

  // Turning toward the look rotation of the target's own coordinates, at 100 degrees a second.
  Quaternion goal = Quaternion::LookRotation(target);
  float before = Quaternion::Angle(d->transform()->rotation(), goal);
  Step(1);
  float after = Quaternion::Angle(d->transform()->rotation(), goal);
  // A full turn step is about 1.67 degrees. With less than that left, the rotation could not close
  // by a whole step, so the check applies only above it.
  if (before > 100.0f / 60) {
    EXPECT_NEAR(before - after, 100.0f / 60, 0.05f);
  }

  int frames = 0;
  // The cap makes a flight that never lands fail the assertion below instead of looping forever.
  while (d->isChangingPathSpline() && frames < 2000) {
    Step(1);
    ++frames;
  }
  ASSERT_FALSE(d->isChangingPathSpline());
  EXPECT_EQ(d->transform()->position(), target) << "the last step lands exactly on the target";
  float landed = d->distanceTravelled;
  EXPECT_NEAR(landed, other->Path()->GetClosestDistanceAlongPath(target), 1e-3);
  // A frame draws the distance reached before it, so the dragon now stands at the landing distance
  // itself, not 2.5/60 further on.
  Step(1);
  EXPECT_NEAR(Vector3::Distance(d->transform()->position(), other->Path()->GetPointAtDistance(landed)), 0, 1e-3)
      << "back on the path at the nearest point";
}

TEST_F(UnitsTest, FlightRunsFasterWithTheSpeedFactor) {
  Dragon* d = NewDragon();
  line->AddTrack(d, 10, true);
  Step(1);
  GlobalSpeedController::ChangeSpeed(2);
  other->AddTrack(d, 0, false);
  // Read after AddTrack, which already moved the dragon once, so only the single step that follows
  // is measured.
  Vector3 a = d->transform()->position();
  Step(1);
  EXPECT_NEAR(Vector3::Distance(a, d->transform()->position()), 2 * d->changeLocationSpeed / 60, 1e-3);
}

TEST_F(UnitsTest, CastSpellBreathesFireExceptInFlight) {
  Dragon* d = NewDragon();
  line->AddTrack(d, 10, true);
  d->CastSpell();
  EXPECT_TRUE(AttackAnimator(d)->GetBool(Constants::IS_ATTACK));
  other->AddTrack(d, 0, false);
  EXPECT_FALSE(AttackAnimator(d)->GetBool(Constants::IS_ATTACK)) << "a flight puts the fire out";
  d->CastSpell();
  EXPECT_FALSE(AttackAnimator(d)->GetBool(Constants::IS_ATTACK));
}

TEST_F(UnitsTest, TrailFollowsTheSpeedFromTheDragonsFirstFrame) {
  GlobalSpeedController::ChangeSpeed(3);
  Dragon* d = NewDragon();
  line->AddTrack(d, 0, true);
  // The factor was raised before this dragon existed, so its first frame has to pick it up; later
  // changes reach the trail at once, without a step.
  EXPECT_FALSE(d->speedUpTrail->activeSelf());
  Step(1);
  EXPECT_TRUE(d->speedUpTrail->activeSelf());
  GlobalSpeedController::ChangeSpeed(1);
  EXPECT_FALSE(d->speedUpTrail->activeSelf());
}

TEST_F(UnitsTest, IdleFarmerStaysWhereItWasPlaced) {
  auto* f = NewFarmer();
  line->AddTrack(f, 42, true);
  Step(120);
  EXPECT_NEAR(f->transform()->position().x, 42, 1e-3);
  f->ChangeStateToRun();
  EXPECT_TRUE(f->farmerAnimator->animator->GetBool(Constants::IS_RUN));
  Step(60);
  // One second of running at 2.5 units adds to the starting 42. The tolerance of 0.05 leaves room
  // for one frame of movement, about 0.042.
  EXPECT_NEAR(f->distanceTravelled, 44.5f, 0.05f);
}

TEST_F(UnitsTest, DisabledFarmerPutsItsBodyBack) {
  auto* f = NewFarmer();
  f->farmerAnimator->transform()->setLocalPosition({0, 0.5f, 0.2f});
  f->gameObject()->SetActive(false);
  EXPECT_EQ(f->farmerAnimator->transform()->localPosition(), Vector3::zero());
}

TEST_F(UnitsTest, EffectsAppearAtTheEffectsSpotAndRemoveThemselves) {
  Dragon* d = NewDragon();
  line->AddTrack(d, 20, true);
  d->PlaySpawnEffect();
  ASSERT_EQ(CountNamed("Puff"), 1);
  GameObject* puff = scene().Find("Puff");
  EXPECT_EQ(puff->transform()->position(), d->mainEffectParent->position());
  EXPECT_EQ(puff->transform()->parent(), nullptr);
  Step(31);  // 500 ms and a frame
  EXPECT_EQ(CountNamed("Puff"), 0);

  // The reference tests false once the dragon is destroyed, which is checked after a frame, while
  // the effect is already there when Destroy returns.
  Ref<Dragon> gone = d;
  d->Destroy();
  EXPECT_EQ(CountNamed("Puff"), 1) << "the destroy effect";
  Step(1);
  EXPECT_FALSE(gone);
}

TEST_F(UnitsTest, UnitWithoutEffectsSpawnsAndGoesQuietly) {
  Dragon* d = NewDragon();
  d->spawnEffect = nullptr;
  d->mainEffectParent = nullptr;
  line->AddTrack(d, 0, true);
  d->PlaySpawnEffect();
  d->Destroy();
  // One frame is far shorter than an effect's 500 ms, so a puff left by either call would still be
  // counted.
  Step(1);
  EXPECT_EQ(CountNamed("Puff"), 0);
}

TEST_F(UnitsTest, ReplacedPathPointsMoveTheDragonToTheNearestDistance) {
  Dragon* d = NewDragon();
  other->AddTrack(d, 0, true);
  Step(2);
  Vector3 at = d->transform()->position();
  other->Path()->SetPoints(CircleAnchors(12), true);
  // No frame runs after SetPoints, so the distance must be recomputed within that call, from where
  // the dragon was drawn.
  EXPECT_NEAR(d->distanceTravelled, other->Path()->GetClosestDistanceAlongPath(at), 1e-4);
}

}  // namespace
}  // namespace Pelmora::Testing
