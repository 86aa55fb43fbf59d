// The global speed factor, its event, and the particle groups that follow it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "effects/global_speed_controller.h"
#include "effects/particles_controller.h"
#include "platform/engine/engine.h"
#include "platform/time/time.h"
#include "support/engine_fixture.h"

namespace {

using ::testing::ElementsAre;
using namespace Pelmora::Platform;
using Pelmora::Testing::EngineTest;

// Checks that changing the global speed factor scales the frame times and raises an event, and
// that particle groups copy the factor into their emitters. The factor, its flag and its listeners
// are reached through static calls, so the tests share them with the groups without passing
// anything along. A test that wants to see the events calls Listen before its first change. The
// particle tests build on the same fixture and add a group that is filled while inactive and then
// activated.
class SpeedTest : public EngineTest {
 protected:
  void Listen() {
    // The handler writes through this, so its Subscription is held by the fixture next to the
    // vector it fills.
    listening = GlobalSpeedController::OnSpeedChanged().Add([this](bool changed) { received.push_back(changed); });
  }
  std::vector<bool> received;
  Subscription listening;
};

TEST_F(SpeedTest, StartsAtOneAndScalesTheFrameTime) {
  EXPECT_FALSE(GlobalSpeedController::IsSpeedChanged);
  Step(1);
  EXPECT_EQ(GlobalSpeedController::ModifiedDeltaTime(), Time::deltaTime());
  GlobalSpeedController::ChangeSpeed(2.5f);
  // No step lies between the change and this check: the new factor applies to the current frame's
  // time, 2.5 / 60, or about 0.042 s.
  EXPECT_FLOAT_EQ(GlobalSpeedController::ModifiedDeltaTime(), 2.5f / 60);
  EXPECT_FLOAT_EQ(GlobalSpeedController::ModifiedFixedDeltaTime(), 2.5f * 0.02f);
}

TEST_F(SpeedTest, EveryChangeRaisesTheEventWithWhetherItDiffersFromOne) {
  Listen();
  GlobalSpeedController::ChangeSpeed(1.0f);
  GlobalSpeedController::ChangeSpeed(2.0f);
  GlobalSpeedController::ChangeSpeed(2.0f);
  GlobalSpeedController::ChangeSpeed(1.2f);  // a default other than 1 counts as changed
  // Four calls give four entries. Setting 1 while the factor is already 1 still raises the event,
  // and so does repeating 2.
  EXPECT_THAT(received, ElementsAre(false, true, true, true));
  EXPECT_TRUE(GlobalSpeedController::IsSpeedChanged);
  GlobalSpeedController::ChangeSpeed(1.0f);
  EXPECT_FALSE(GlobalSpeedController::IsSpeedChanged);
}

TEST_F(SpeedTest, WithoutListenersOnlyTheFactorAndFlagChange) {
  GlobalSpeedController::ChangeSpeed(3.0f);
  EXPECT_EQ(GlobalSpeedController::SpeedModifier(), 3.0f);
  EXPECT_TRUE(GlobalSpeedController::IsSpeedChanged);
}

TEST_F(SpeedTest, ResetPutsTheFactorBack) {
  Listen();
  GlobalSpeedController::ChangeSpeed(4.0f);
  Engine::Reset();
  EXPECT_EQ(GlobalSpeedController::SpeedModifier(), 1.0f);
  EXPECT_FALSE(GlobalSpeedController::IsSpeedChanged);
  // The fixture still holds its Subscription here, so an empty event means the reset itself
  // removed the listener.
  EXPECT_TRUE(GlobalSpeedController::OnSpeedChanged().Empty());
}

class ParticlesTest : public SpeedTest {
 protected:
  // A fire spot: two emitters and, optionally, a light, assigned before it wakes.
  ParticlesController* MakeGroup(bool withLight) {
    GameObject* go = scene().CreateGameObject("FireSpot");
    go->SetActive(false);
    // The fixture keeps its own pointers to the emitters, so a test can inspect them even after
    // clearing the group's list.
    first = go->AddComponent<ParticleEmitter>();
    second = go->AddComponent<ParticleEmitter>();
    light = withLight ? go->AddComponent<Light>() : nullptr;
    auto* group = go->AddComponent<ParticlesController>();
    group->particleSystems = {first, second};
    group->lighting = light;
    go->SetActive(true);
    return group;
  }
  ParticleEmitter* first = nullptr;
  ParticleEmitter* second = nullptr;
  Light* light = nullptr;
};

TEST_F(ParticlesTest, PlayAndStopSwitchTheLightAndEveryEmitter) {
  ParticlesController* group = MakeGroup(true);
  // Switched off first, so that finding it on afterwards proves Play did it.
  light->setEnabled(false);
  group->Play();
  EXPECT_TRUE(light->enabled());
  EXPECT_TRUE(first->isPlaying());
  EXPECT_TRUE(second->isPlaying());
  group->Stop();
  EXPECT_FALSE(light->enabled());
  EXPECT_FALSE(first->isPlaying());
  EXPECT_FALSE(second->isPlaying());
}

TEST_F(ParticlesTest, WorksWithoutALightOrEmitters) {
  ParticlesController* group = MakeGroup(false);
  group->particleSystems.clear();
  group->Play();
  group->Stop();
  group->OnSpeedChange(true);
  EXPECT_FALSE(first->isPlaying());
}

TEST_F(ParticlesTest, SimulationSpeedFollowsTheFactorWhileEnabled) {
  ParticlesController* group = MakeGroup(false);
  GlobalSpeedController::ChangeSpeed(2.0f);
  EXPECT_EQ(first->simulationSpeed, 2.0f);
  EXPECT_EQ(second->simulationSpeed, 2.0f);
  group->setEnabled(false);
  GlobalSpeedController::ChangeSpeed(3.0f);
  EXPECT_EQ(first->simulationSpeed, 2.0f) << "a disabled group does not follow";
  group->setEnabled(true);
  EXPECT_EQ(first->simulationSpeed, 2.0f) << "enabling does not apply the factor at once";
  // The group was disabled when the factor became 3, so its emitters go straight from 2 to 1 with
  // the first event after enabling.
  GlobalSpeedController::ChangeSpeed(1.0f);
  EXPECT_EQ(first->simulationSpeed, 1.0f);
}

TEST_F(ParticlesTest, DestroyedGroupNoLongerListens) {
  ParticlesController* group = MakeGroup(false);
  Destroy(group->gameObject());
  Step(1);
  EXPECT_TRUE(GlobalSpeedController::OnSpeedChanged().Empty());
  // Raises the event once more after the group is gone, when a handler left behind would run on a
  // destroyed object.
  GlobalSpeedController::ChangeSpeed(2.0f);
}

}  // namespace
