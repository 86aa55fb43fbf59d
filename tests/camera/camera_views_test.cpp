// Camera views: the saved view replayed at the start, the glide on each arena click, its
// objects and path maxima, and the follower rig.

#include <gtest/gtest.h>

#include "effects/global_speed_controller.h"
#include "platform/prefs/prefs_store.h"
#include "support/game_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

// Steps a small game frame by frame, 60 to the second, and compares the camera's pose, the shown
// objects, the path maxima and the stored index with the view they should come from. A saved index
// or arena level has to be in the prefs store before StartGame, because the camera takes its
// starting place from it. SetCameraToNextPoin then starts a glide that only Step carries forward,
// so the tests count frames to tell what happens on the click, on arrival and after it. The last
// test does the same for the follower rig, which moves between its own points.
constexpr const char* kIndexKey = "CURRENT_CAMERA_POINT_INDEX";

class CameraViewsTest : public GameTest {
 protected:
  Transform* cam() { return game->camera->transform(); }
  // Position and rotation get a small tolerance because they come out of interpolation, but the
  // field of view has to end exactly on the view's value.
  bool AtPoint(const CameraPoint* p) {
    return Vector3::Distance(cam()->position(), p->Position()) < 1e-4f &&
           Quaternion::Angle(cam()->rotation(), p->Rotation()) < 0.01f && game->camera->fieldOfView == p->fieldOfView;
  }
};

TEST_F(CameraViewsTest, FirstStartStaysWhereTheSceneIsAndTheFirstClickGoesToViewZero) {
  TestGame& g = StartGame();
  // Index -1 means that no view has been applied yet, so the next one is view 0.
  EXPECT_EQ(g.cameraManager->CurrentCameraPointIndex(), -1);
  EXPECT_EQ(cam()->position(), Vector3(0, 20, -40));
  EXPECT_FALSE(g.arenas[0].decor->activeSelf()) << "every listed object starts hidden";
  EXPECT_FALSE(PrefsStore::HasKey(kIndexKey)) << "starting never writes the index";
  g.cameraManager->SetCameraToNextPoin();
  // The fallback -5 differs from the expected 0, so a key that was never written fails here.
  EXPECT_EQ(PrefsStore::GetInt(kIndexKey, -5), 0);
  Step(61);
  EXPECT_TRUE(AtPoint(g.cameraPoints[0]));
}

TEST_F(CameraViewsTest, SnapToTheFirstViewWhenAsked) {
  TestGameOptions options;
  options.setCameraToFirstPointOnAwake = true;
  TestGame& g = StartGame(options);
  EXPECT_EQ(g.cameraManager->CurrentCameraPointIndex(), 0);
  EXPECT_TRUE(AtPoint(g.cameraPoints[0]));
  EXPECT_TRUE(g.arenas[0].decor->activeSelf());
  EXPECT_EQ(g.arenas[0].paths[0]->CurrentMaxTrucksCount(), 2);
}

TEST_F(CameraViewsTest, SavedIndexTwoReplaysTheEarlierViewsInOrderThenAppliesTwo) {
  PrefsStore::SetInt(kIndexKey, 2);
  TestGameOptions options;
  options.cameraPoints = 3;
  // The views are edited after this call and before the first Step, which is what runs the replay.
  TestGame& g = StartGame(options, false);
  // View 2 also sets arena 0's paths: applied last, its maximum wins.
  for (TrackPath* p : g.arenas[0].paths) g.cameraPoints[2]->pathToChangeMaxTracksCount.emplace_back(p);
  g.cameraPoints[2]->maxTracksCount = 9;
  g.cameraPoints[1]->objectsToHide.emplace_back(g.arenas[0].decor);
  Step(1);
  EXPECT_EQ(g.cameraManager->CurrentCameraPointIndex(), 2);
  EXPECT_TRUE(AtPoint(g.cameraPoints[2]));
  EXPECT_FALSE(g.arenas[0].decor->activeSelf()) << "shown by view 0, hidden by the later view 1";
  EXPECT_TRUE(g.arenas[1].decor->activeSelf());
  EXPECT_EQ(g.arenas[0].paths[0]->CurrentMaxTrucksCount(), 9);
  EXPECT_EQ(g.arenas[1].paths[1]->CurrentMaxTrucksCount(), 3);
}

TEST_F(CameraViewsTest, SavedIndexPastTheViewsIsTakenAsTheLastView) {
  PrefsStore::SetInt(kIndexKey, 5);
  TestGame& g = StartGame();
  EXPECT_EQ(g.cameraManager->CurrentCameraPointIndex(), 1);
  EXPECT_TRUE(AtPoint(g.cameraPoints[1]));
}

TEST_F(CameraViewsTest, ClickAtTheLastViewGlidesToItAgainAndSavesTheSameIndex) {
  PrefsStore::SetInt(kIndexKey, 1);
  TestGame& g = StartGame();
  // Moves the camera off its view; otherwise it would already be at the target and the glide would
  // show nothing.
  cam()->setPosition({0, 0, 0});
  g.cameraManager->SetCameraToNextPoin();
  EXPECT_EQ(g.cameraManager->CurrentCameraPointIndex(), 1);
  EXPECT_EQ(PrefsStore::GetInt(kIndexKey), 1);
  Step(30);
  // One step with the click, thirty after it.
  Vector3 half = Vector3::Lerp({0, 0, 0}, g.cameraPoints[1]->Position(), 31.0f / 60);
  EXPECT_NEAR(Vector3::Distance(cam()->position(), half), 0, 0.01f) << "from the current pose";
  // With the 31 frames already run this makes 62, just past the 60 that a glide takes.
  Step(31);
  EXPECT_TRUE(AtPoint(g.cameraPoints[1]));
}

// A speed boost does not shorten the glide; the view's objects show when it arrives and its
// path maxima change 350 ms later.
TEST_F(CameraViewsTest, GlideRevealsOnArrivalAndSetsMaximaAfterwards) {
  TestGame& g = StartGame();
  // If the glide followed the game speed, it would arrive after about 60 / 4 = 15 frames instead
  // of 60.
  GlobalSpeedController::ChangeSpeed(4);
  g.cameraManager->SetCameraToNextPoin();
  int arrived = 0;
  // Stops at the first frame that shows the object. If none does, arrived stays 0 and fails the
  // check below.
  for (int n = 1; n <= 120 && arrived == 0; ++n) {
    Step(1);
    if (g.arenas[0].decor->activeSelf()) arrived = n;
  }
  EXPECT_NEAR(arrived, 60, 1) << "moveTime 1 s of plain frame time";
  EXPECT_TRUE(AtPoint(g.cameraPoints[0]));
  // On arrival the paths still have the capacity they started with, since their change is still
  // waiting.
  EXPECT_EQ(g.arenas[0].paths[0]->CurrentMaxTrucksCount(), g.options.pathCapacity);
  int maxima = 0;
  for (int n = 1; n <= 60 && maxima == 0; ++n) {
    Step(1);
    if (g.arenas[0].paths[0]->CurrentMaxTrucksCount() == 2) maxima = n;
  }
  // 0.35 s at 60 frames a second is 21 frames, counted from the arrival.
  EXPECT_NEAR(maxima, 21, 1) << "350 ms";
}

TEST_F(CameraViewsTest, MoverStartsAtTheArenaAndGlidesFasterDuringABoost) {
  PrefsStore::SetInt("ARENA_LEVEL", 1);
  TestGame& g = StartGame();
  Transform* rig = g.cameraMover->transform();
  EXPECT_EQ(rig->position(), g.moverPoints[1]->position());
  EXPECT_EQ(g.cameraMover->pointIndex(), 1);
  // The argument is the index of the point to go to, so the rig travels back from point 1 to point
  // 0.
  g.cameraMover->MoveToNextPoint(0);
  const float distance = Vector3::Distance(g.moverPoints[0]->position(), g.moverPoints[1]->position());
  auto framesToArrive = [&] {
    for (int n = 1; n <= 1000; ++n) {
      Step(1);
      // Arrival is tested by exact equality, so the rig must land on the point itself. The -1
      // returned after 1000 frames is outside the tolerance of both checks.
      if (rig->position() == g.moverPoints[static_cast<size_t>(g.cameraMover->pointIndex())]->position()) return n;
    }
    return -1;
  };
  int normal = framesToArrive();
  EXPECT_NEAR(normal, distance / g.cameraMover->speed * 60, 1);
  GlobalSpeedController::ChangeSpeed(2);
  g.cameraMover->MoveToNextPoint(1);
  // The way back is equally long, so at double speed it takes half the frames.
  EXPECT_NEAR(framesToArrive(), normal / 2.0, 1);
}

}  // namespace
}  // namespace Pelmora::Testing
