// The floating amount: its start delay in speed-modified time, its visible animation capped by
// maxSpeed, its clean reuse from the pool, and a payer that is gone when it shows.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "effects/global_speed_controller.h"
#include "platform/engine/game_object.h"
#include "support/game_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using Animation::UIMoneyAnouncer;

class AnnouncerTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    PrefsStore::SetInt("IS_FIRST_PLAY", 1);  // a returning player without dragons: nothing pays
    StartGame();
    pool = Managers::PoolManager::moneyUIAnimationObjectPool();
    payer = scene().CreateGameObject("Payer")->transform();
    payer->setPosition({3, 1, 2});
  }
  // An announcer from the pool, playing, counting its ends.
  UIMoneyAnouncer* Play(double amount, Color color) {
    UIMoneyAnouncer* a = pool->Get(game->announcerTemplate, game->anouncerContainer);
    a->PlayAnimation(amount, color, payer);
    _ended = a->OnAnimationEnd.Add([this](UIMoneyAnouncer* obj) {
      ++ends;
      _ended.Reset();
      pool->Release(obj);
    });
    return a;
  }
  static bool Hidden(const UIMoneyAnouncer* a) { return a->textContainer->localScale() == Vector3::zero(); }
  // Frames until `done` holds, at most `limit`; -1 when it never did.
  template <class F>
  static int FramesUntil(F done, int limit = 1000) {
    for (int n = 1; n <= limit; ++n) {
      Step(1);
      if (done()) return n;
    }
    return -1;
  }

  Managers::ObjectPool<UIMoneyAnouncer>* pool = nullptr;
  Transform* payer = nullptr;
  int ends = 0;
  Subscription _ended;  // the end of the latest announcement played
};

struct SpeedCase {
  const char* name;
  float modifier;
  double delayFrames;    // 1300 ms of speed-modified time at 60 frames per second
  double visibleFrames;  // 1 s of animation time at the capped factor
};
// Cases print as their names.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class AnnouncerSpeedTest : public AnnouncerTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(AnnouncerSpeedTest, DelayFollowsTheSpeedAndTheAnimationItsCappedFactor) {
  const SpeedCase& c = GetParam();
  GlobalSpeedController::ChangeSpeed(c.modifier);
  UIMoneyAnouncer* a = Play(12.5, {0.2f, 0.4f, 0.6f, 1});
  EXPECT_TRUE(Hidden(a));
  int shownAfter = FramesUntil([&] { return !Hidden(a); });
  EXPECT_NEAR(shownAfter, c.delayFrames, 1.0);
  EXPECT_EQ(a->moneyText->text, "12.5");
  EXPECT_EQ(a->transform()->position(), payer->position());
  int endedAfter = FramesUntil([&] { return ends > 0; });
  EXPECT_NEAR(endedAfter, c.visibleFrames, 1.0);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(a->moneyIcon->color, Color(0, 0, 0, 0)) << "the icon ends transparent";
  EXPECT_FLOAT_EQ(a->moneyText->color.a, a->disapearAlpha);
  EXPECT_NEAR(a->moneyText->transform()->localScale().x, a->disapearScale.x, 1e-5);
  EXPECT_FALSE(a->gameObject()->activeSelf()) << "back in the pool";
}

INSTANTIATE_TEST_SUITE_P(Speeds, AnnouncerSpeedTest,
                         ::testing::Values(SpeedCase{"Half", 0.5f, 156, 60}, SpeedCase{"Normal", 1, 78, 60},
                                           SpeedCase{"Double", 2, 39, 30}, SpeedCase{"Ten", 10, 7.8, 10}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AnnouncerTest, RisesAndGrowsForHalfTheTimeThenShrinksAndFades) {
  UIMoneyAnouncer* a = Play(3, {1, 0.5f, 0, 1});
  FramesUntil([&] { return !Hidden(a); });
  Step(28);  // 29 passes of 1/60 s
  Transform* text = a->moneyText->transform();
  EXPECT_NEAR(text->localPosition().y, a->flyUpYPosition * 29 / 30, 1e-3);
  EXPECT_NEAR(text->localScale().x, a->maxScale.x * 29 / 30, 1e-3);
  EXPECT_EQ(a->moneyIcon->color, Color::white());
  Step(2);
  const float top = text->localPosition().y;
  EXPECT_NEAR(top, a->flyUpYPosition, 0.06f);
  Step(14);  // 45 passes: half way through the second half
  EXPECT_EQ(text->localPosition().y, top) << "the second half leaves the position";
  EXPECT_NEAR(a->moneyIcon->color.a, 0.5f, 0.02f);
  EXPECT_NEAR(a->moneyText->color.a, 1 - 0.5f * (1 - a->disapearAlpha), 0.02f);
  EXPECT_EQ(a->moneyText->color.g, 0.5f) << "only the alpha fades";
  // Turned to the camera: the container looks along the camera's forward.
  Vector3 forward = a->textContainer->forward();
  Vector3 expected = game->camera->forward();
  EXPECT_NEAR(Vector3::Distance(forward, expected), 0, 1e-4);
}

// The turn to the camera is skipped while nothing it reads has changed; after any change it is
// made again at the next pass, exactly as a fresh turn would make it.
struct FacingCase {
  const char* name;
  std::function<void(TestGame&, UIMoneyAnouncer&)> change;
  bool containerUnderAnnouncer = true;  // it then looks along the camera's forward
};
// Cases print as their names.
void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

class AnnouncerFacingTest : public AnnouncerTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(AnnouncerFacingTest, FacesTheCameraAgainAtOnceAfterAChange) {
  UIMoneyAnouncer* a = Play(3, Color::white());
  ASSERT_GT(FramesUntil([&] { return !Hidden(a); }), 0);
  Step(3);  // turned, then left as it is
  GetParam().change(*game, *a);
  Step(1);
  Transform* container = a->textContainer.Get();
  Camera* camera = game->camera;
  if (GetParam().containerUnderAnnouncer) {
    EXPECT_NEAR(Vector3::Distance(container->forward(), camera->forward()), 0, 1e-4);
    EXPECT_NEAR(Vector3::Distance(container->up(), camera->up()), 0, 1e-4);
  }
  const Quaternion turned = container->localRotation();
  container->LookAt(a->transform()->position() + camera->forward(), camera->up());
  const Quaternion fresh = container->localRotation();
  EXPECT_EQ(std::memcmp(&turned, &fresh, sizeof turned), 0) << "bit for bit the rotation a fresh turn writes";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AnnouncerFacingTest,
    ::testing::Values(FacingCase{"CameraTurned",
                                 [](TestGame& g, UIMoneyAnouncer&) {
                                   g.camera->transform()->setRotation(Quaternion::Euler(20, 45, 0));
                                 }},
                      FacingCase{"CameraPutOnATurnedRig",
                                 [](TestGame& g, UIMoneyAnouncer&) {
                                   Transform* rig =
                                       g.camera->gameObject()->scene()->CreateGameObject("Rig")->transform();
                                   rig->setRotation(Quaternion::Euler(0, -60, 0));
                                   g.camera->transform()->SetParent(rig, false);
                                 }},
                      FacingCase{"AnnouncerMoved",
                                 [](TestGame&, UIMoneyAnouncer& a) {
                                   a.transform()->setPosition(a.transform()->position() + Vector3{0.37f, -1.1f, 5.3f});
                                 }},
                      FacingCase{"AnnouncerMovedAwayFromItsContainer",
                                 [](TestGame& g, UIMoneyAnouncer& a) {
                                   a.textContainer->SetParent(g.anouncerContainer);
                                   Application::RunFrame();  // turned from there
                                   a.transform()->setPosition(a.transform()->position() + Vector3{0.37f, -1.1f, 5.3f});
                                 },
                                 false},
                      FacingCase{"ContainerTurnedByHand",
                                 [](TestGame&, UIMoneyAnouncer& a) {
                                   a.textContainer->setLocalRotation(Quaternion::Euler(0, 0, 90));
                                 }},
                      FacingCase{"AnnouncersParentTurned",
                                 [](TestGame& g, UIMoneyAnouncer&) {
                                   g.anouncerContainer->setRotation(Quaternion::Euler(0, 30, 10));
                                 }}),
    [](const auto& p) { return std::string(p.param.name); });

// A camera carried by the container turns with it: every turn differs from the last, and none is
// skipped.
TEST_F(AnnouncerTest, ACameraOnTheContainerKeepsItTurning) {
  UIMoneyAnouncer* a = Play(3, Color::white());
  ASSERT_GT(FramesUntil([&] { return !Hidden(a); }), 0);
  Transform* cameraTransform = game->camera->transform();
  cameraTransform->SetParent(a->textContainer.Get(), false);
  cameraTransform->setLocalRotation(Quaternion::Euler(0, 30, 0));
  Step(1);
  const Quaternion before = a->textContainer->localRotation();
  Step(1);
  EXPECT_GT(Quaternion::Angle(before, a->textContainer->localRotation()), 29.0f);
}

TEST_F(AnnouncerTest, EndIsRaisedOncePerPlayAndNeverInTheFrameOfTheCall) {
  TestGameOptions options;
  options.announcerDelay = 0;
  game.reset();
  StartGame(options);
  pool = Managers::PoolManager::moneyUIAnimationObjectPool();
  payer = scene().CreateGameObject("Payer")->transform();  // the first went with its scene
  game->announcerTemplate->animationTime = 0;
  UIMoneyAnouncer* a = Play(1, Color::white());
  EXPECT_EQ(ends, 0) << "not within the call";
  Step(1);
  EXPECT_EQ(ends, 1);
  Step(10);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(a->gameObject()->activeSelf());
}

TEST_F(AnnouncerTest, ReusedAnnouncerStartsClean) {
  UIMoneyAnouncer* first = Play(100, {1, 0, 0, 1});
  ASSERT_GT(FramesUntil([&] { return ends == 1; }), 0);
  ASSERT_EQ(pool->idleCount(), 1u);

  payer->setPosition({-5, 2, 7});
  UIMoneyAnouncer* again = Play(7, {0, 1, 0, 1});
  EXPECT_EQ(again, first) << "the same announcer, from the pool";
  EXPECT_EQ(pool->saveToDestroyCount(), 0);
  EXPECT_TRUE(Hidden(again)) << "hidden during the delay";
  ASSERT_GT(FramesUntil([&] { return !Hidden(again); }), 0);
  EXPECT_FLOAT_EQ(again->timeSpent(), 1.0f / 60) << "one pass since it was prepared";
  EXPECT_LT(again->moneyText->transform()->localPosition().y, 0.1f) << "rising from the container's origin";
  EXPECT_EQ(again->moneyIcon->color, Color::white());
  EXPECT_EQ(again->moneyText->color, Color(0, 1, 0, 1));
  EXPECT_EQ(again->moneyText->text, "7");
  EXPECT_EQ(again->transform()->position(), payer->position());
  ASSERT_GT(FramesUntil([&] { return ends == 2; }), 0);
}

// The payer went during the delay: the announcer shows where it was paid, ends and goes back.
TEST_F(AnnouncerTest, PayerGoneWhenTheDelayEndsShowsAtThePaymentAndStillEnds) {
  UIMoneyAnouncer* a = Play(5, Color::white());
  Vector3 paidAt = payer->position();
  Step(10);
  payer->setPosition({50, 50, 50});
  Destroy(payer->gameObject());
  ASSERT_GT(FramesUntil([&] { return !Hidden(a); }), 0);
  EXPECT_EQ(a->transform()->position(), paidAt);
  EXPECT_GT(FramesUntil([&] { return ends == 1; }), 0);
  EXPECT_EQ(pool->idleCount(), 1u);
}

// Through the money point: a merged dragon's announcement still goes back to the pool.
TEST_F(GameTest, AnnouncerOfADestroyedDragonGoesBackToThePool) {
  TestGame& g = StartGame();
  auto* d = g.AddDragon(g.arenas[0].paths[0], 2);
  TestGame::PlaceBeforeMoneyPoint(d);
  ASSERT_GT(g.StepUntilPaid(), 0);
  Vector3 paidAt = d->transform()->position();
  d->Destroy();
  Step(1);
  EXPECT_EQ(g.ActiveAnnouncers(), 1);
  Step(78 + 61);
  EXPECT_EQ(g.ActiveAnnouncers(), 0);
  ASSERT_EQ(Managers::PoolManager::moneyUIAnimationObjectPool()->idleCount(), 1u);
  const Transform* parked = g.anouncerContainer->GetChild(0);
  EXPECT_NEAR(Vector3::Distance(parked->position(), paidAt), 0, 0.05f);
}

}  // namespace
}  // namespace Pelmora::Testing
