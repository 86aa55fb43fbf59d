// The camera component: the scene's main camera and the viewport projection.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/camera.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

TEST_F(EngineTest, MainCameraIsTheFirstEnabledOnAnActiveObject) {
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject* off = Make("Off");
  off->AddComponent<Camera>();
  off->SetActive(false);
  Camera* disabled = Make("Disabled")->AddComponent<Camera>();
  disabled->setEnabled(false);
  Camera* live = Make("Live")->AddComponent<Camera>();
  Make("Later")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), live);
}

struct ViewportCase {
  const char* name;
  Vector3 world;
  Vector3 expected;
};
// Cases print as their names.
void PrintTo(const ViewportCase& c, std::ostream* os) { *os << c.name; }

class ViewportTest : public EngineTest, public ::testing::WithParamInterface<ViewportCase> {};

// A camera at the origin looking along +z, 90 degrees of view, twice as wide as high.
TEST_P(ViewportTest, ProjectsThroughTheFieldOfViewAndAspect) {
  Camera* cam = Make("Cam")->AddComponent<Camera>();
  cam->fieldOfView = 90;
  Vector3 v = cam->WorldToViewportPoint(GetParam().world, 2);
  EXPECT_NEAR(v.x, GetParam().expected.x, 1e-5);
  EXPECT_NEAR(v.y, GetParam().expected.y, 1e-5);
  EXPECT_NEAR(v.z, GetParam().expected.z, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Points, ViewportTest,
                         ::testing::Values(ViewportCase{"Centre", {0, 0, 5}, {0.5f, 0.5f, 5}},
                                           ViewportCase{"TopEdge", {0, 5, 5}, {0.5f, 1, 5}},
                                           ViewportCase{"RightEdge", {10, 0, 5}, {1, 0.5f, 5}},
                                           ViewportCase{"BottomLeft", {-10, -5, 5}, {0, 0, 5}}),
                         [](const auto& p) { return std::string(p.param.name); });

// A camera that keeps the view width of a 1:2 screen (90 degrees up, so 2 * atan(0.5) across):
// on wider screens nothing changes, on narrower ones the point at the right edge of the 1:2
// view stays at the right edge while the vertical field grows.
struct FitCase {
  const char* name;
  float aspect;
  float expectedFieldOfView;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
class FitWidthTest : public EngineTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitWidthTest, ANarrowerScreenWidensTheVerticalFieldToKeepTheWidth) {
  Camera* cam = Make("Cam")->AddComponent<Camera>();
  cam->fieldOfView = 90;
  cam->fitWidthAspect = 0.5f;
  const FitCase& c = GetParam();
  EXPECT_NEAR(cam->VerticalFieldOfView(c.aspect), c.expectedFieldOfView, 1e-3);
  // The right edge of the 1:2 view: x = tan(45°) * 0.5 at depth 1.
  EXPECT_NEAR(cam->WorldToViewportPoint({0.5f, 0, 1}, c.aspect).x, c.aspect >= 0.5f ? 0.5f + 0.25f / c.aspect : 1.0f,
              1e-4);
  cam->fitWidthAspect = 0;
  EXPECT_FLOAT_EQ(cam->VerticalFieldOfView(c.aspect), 90) << "off: the vertical field stays";
}

INSTANTIATE_TEST_SUITE_P(Aspects, FitWidthTest,
                         ::testing::Values(FitCase{"Landscape", 16.0f / 9.0f, 90}, FitCase{"TheFittedAspect", 0.5f, 90},
                                           FitCase{"HalfAsWide", 0.25f, 2 * std::atan(2.0f) * Mathf::Rad2Deg},
                                           FitCase{"Tall", 9.0f / 19.5f,
                                                   2 * std::atan(0.5f / (9.0f / 19.5f)) * Mathf::Rad2Deg}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(EngineTest, CameraAxesFollowItsTransform) {
  Camera* cam = Make("Cam")->AddComponent<Camera>();
  cam->transform()->setRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_NEAR(Vector3::Distance(cam->forward(), {1, 0, 0}), 0, 1e-5);
  EXPECT_NEAR(Vector3::Distance(cam->up(), {0, 1, 0}), 0, 1e-5);
  Vector3 v = cam->WorldToViewportPoint({3, 0, 0}, 1);
  EXPECT_NEAR(v.z, 3, 1e-5);
}

}  // namespace
}  // namespace Pelmora::Testing
