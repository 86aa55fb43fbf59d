// Positions on a canvas from viewport, screen and world positions.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/canvas_positioning_extensions.h"
#include "platform/engine/camera.h"
#include "platform/ui/screen.h"
#include "support/engine_fixture.h"

namespace Pelmora::HCPelmoraCore {
namespace {

using namespace Platform;

class CanvasPositioningTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    Testing::EngineTest::SetUp();
    GameObject* go = Make("Canvas");
    canvas = go->AddComponent<Canvas>();
    go->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};
  }
  Canvas* canvas = nullptr;
};

TEST_F(CanvasPositioningTest, ViewportAndScreenPositionsAreRelativeToTheCanvasCentre) {
  using P = CanvasPositioningExtensions;
  EXPECT_EQ(P::ViewportToCanvasPosition(*canvas, {0.5f, 0.5f, 3}), Vector3(0, 0, 0));
  EXPECT_EQ(P::ViewportToCanvasPosition(*canvas, {0, 1, 0}), Vector3(-540, 960, 0));
  EXPECT_EQ(P::ViewportToCanvasPosition(*canvas, {0.75f, 0.25f, 0}), Vector3(270, -480, 0));
  // Headless screen 720 x 1280: its top-right corner is the canvas's.
  EXPECT_EQ(P::ScreenToCanvasPosition(*canvas, {720, 1280, 0}), Vector3(540, 960, 0));
  EXPECT_EQ(P::ScreenToCanvasPosition(*canvas, {180, 320, 0}), Vector3(-270, -480, 0));
}

TEST_F(CanvasPositioningTest, WorldPositionsGoThroughTheMainCameraOrTheGivenOne) {
  using P = CanvasPositioningExtensions;
  EXPECT_THROW(P::WorldToCanvasPosition(*canvas, {0, 0, 10}), std::logic_error) << "no camera yet";
  Camera* camera = Make("Camera")->AddComponent<Camera>();
  // 10 ahead on the axis is the centre; at the top of the 60-degree view it is the top edge.
  Vector3 centre = P::WorldToCanvasPosition(*canvas, {0, 0, 10});
  EXPECT_NEAR(centre.x, 0, 1e-3);
  EXPECT_NEAR(centre.y, 0, 1e-3);
  const float top = 10 * std::tan(30 * Mathf::Deg2Rad);
  EXPECT_NEAR(P::WorldToCanvasPosition(*canvas, {0, top, 10}).y, 960, 0.05f);
  // The right edge is the aspect (720 / 1280) times the height further out.
  EXPECT_NEAR(P::WorldToCanvasPosition(*canvas, {top * 0.5625f, 0, 10}).x, 540, 0.05f);
  // Another camera, turned half round, sees the same point behind it: not the main one's answer.
  Camera* other = Make("Other")->AddComponent<Camera>();
  other->transform()->setPosition({0, 0, 20});
  other->transform()->setRotation(Quaternion::Euler(0, 180, 0));
  EXPECT_NEAR(P::WorldToCanvasPosition(*canvas, {-1, 0, 10}, other).x,
              -P::WorldToCanvasPosition(*canvas, {-1, 0, 10}, camera).x, 0.05f);
}

}  // namespace
}  // namespace Pelmora::HCPelmoraCore
