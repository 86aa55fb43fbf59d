// One-shot effects and the dragon's fire timer.

#include <gtest/gtest.h>

#include "core/constants.h"
#include "effects/global_speed_controller.h"
#include "effects/main_truck_effect.h"
#include "effects/unit_animators.h"
#include "platform/engine/instantiate.h"
#include "platform/log/log.h"
#include "platform/tasks/task_internal.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using Animation::DragonAnimator;

class MainTruckEffectTest : public EngineTest {};

TEST_F(MainTruckEffectTest, EffectStopsItsEmittersWhenMadeAndGoesAfterItsTimeWhateverTheSpeed) {
  Scene templates("templates");
  GameObject* t = templates.CreateGameObject("Burst");
  auto* a = t->AddComponent<ParticleEmitter>();
  auto* b = t->AddComponent<ParticleEmitter>();
  a->playOnAwake = b->playOnAwake = true;
  auto* fx = t->AddComponent<MainTruckEffect>();
  fx->particleSystems = {a, nullptr, b};
  fx->destroyTime = 1500;

  LogCapture log;
  GlobalSpeedController::ChangeSpeed(3);
  MainTruckEffect* copy = Instantiate(fx);
  EXPECT_EQ(log.Count("Stop Effect"), 2) << "once per emitter stopped";
  EXPECT_FALSE(copy->particleSystems[0]->isPlaying());
  Ref<GameObject> go = copy->gameObject();
  copy->Play();
  EXPECT_TRUE(copy->particleSystems[2]->isPlaying());
  Step(89);
  EXPECT_TRUE(go);
  Step(1);  // 1.5 s of frame time
  EXPECT_FALSE(go);
}

class FireTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* go = Make("Dragon");
    animator = go->AddComponent<Animator>();
    fire = go->AddComponent<ParticleEmitter>();
    attack = go->AddComponent<DragonAnimator>();
    attack->animator = animator;
    attack->fireFXs = {fire};
    Step(1);
  }
  bool Burning() const { return animator->GetBool(Constants::IS_ATTACK) && fire->isPlaying(); }
  // Frames until the fire is out; -1 past `limit`.
  int FramesUntilOut(int limit) {
    for (int n = 1; n <= limit; ++n) {
      Step(1);
      if (!Burning()) return n;
    }
    return -1;
  }
  Animator* animator = nullptr;
  ParticleEmitter* fire = nullptr;
  DragonAnimator* attack = nullptr;
};

TEST_F(FireTest, AttackBurnsForItsDurationOfSpeedModifiedTime) {
  struct Case {
    float factor;
    int frames;
  };
  for (Case c : {Case{1, 60}, Case{2, 30}}) {
    GlobalSpeedController::ChangeSpeed(c.factor);
    attack->PlayAttackAnimation();
    EXPECT_TRUE(Burning());
    // Summed in single precision frame by frame, as designed: "about" the duration.
    EXPECT_NEAR(FramesUntilOut(200), c.frames, 1) << "factor " << c.factor;
  }
}

TEST_F(FireTest, ASecondAttackBurnsAFullDurationFromItself) {
  attack->PlayAttackAnimation();
  Step(30);
  attack->PlayAttackAnimation();
  EXPECT_NEAR(FramesUntilOut(200), 60, 1) << "1.5 s in all";
}

TEST_F(FireTest, StopFire) {
  int sets = animator->setCount();
  attack->StopFire();
  EXPECT_EQ(animator->setCount(), sets) << "before any attack it changes nothing";
  attack->PlayAttackAnimation();
  Step(70);
  ASSERT_FALSE(Burning());
  attack->StopFire();  // after the fire went out: sets the flag and stops again, nothing more
  EXPECT_FALSE(animator->GetBool(Constants::IS_ATTACK));
  attack->PlayAttackAnimation();
  Step(10);
  attack->StopFire();
  EXPECT_FALSE(Burning());
  fire->Play();  // a cancelled timer never comes back to stop it
  Step(80);
  EXPECT_TRUE(fire->isPlaying());
}

TEST_F(FireTest, DestroyedDragonLeavesNoTimerActing) {
  attack->PlayAttackAnimation();
  Destroy(attack->gameObject());
  Step(1);
  EXPECT_EQ(TaskScheduler::WaitingCount(), 0u);
  Step(100);
}

}  // namespace
}  // namespace Pelmora::Testing

namespace Pelmora::Testing {
namespace {

// Both unit animators keep their controller's playback at the speed factor while enabled: the
// units' clips run faster during a boost, as their movement does.
template <class UnitAnimator>
class UnitClipSpeedTest : public EngineTest {};

using UnitAnimators = ::testing::Types<Animation::DragonAnimator, Animation::FarmerAnimator>;
class UnitAnimatorNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, Animation::DragonAnimator> ? "Dragon" : "Farmer";
  }
};
TYPED_TEST_SUITE(UnitClipSpeedTest, UnitAnimators, UnitAnimatorNames);

TYPED_TEST(UnitClipSpeedTest, ClipsFollowTheSpeedFactorWhileEnabled) {
  GlobalSpeedController::ChangeSpeed(2.0f);
  Platform::GameObject* go = this->Make("Unit");
  auto* animator = go->template AddComponent<Platform::Animator>();
  go->SetActive(false);  // as a template's copy: fields first, then enabled
  auto* unit = go->template AddComponent<TypeParam>();
  unit->animator = animator;
  go->SetActive(true);
  EXPECT_FLOAT_EQ(animator->speed, 2.0f) << "the factor of the moment, at once";
  GlobalSpeedController::ChangeSpeed(2.5f);
  EXPECT_FLOAT_EQ(animator->speed, 2.5f);
  unit->setEnabled(false);
  GlobalSpeedController::ChangeSpeed(1.0f);
  EXPECT_FLOAT_EQ(animator->speed, 2.5f) << "a disabled unit animator no longer listens";
  unit->setEnabled(true);
  EXPECT_FLOAT_EQ(animator->speed, 1.0f);
}

}  // namespace
}  // namespace Pelmora::Testing
