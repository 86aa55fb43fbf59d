// The safe-area fit in portrait and landscape and its refit when the parent's size changes.

#include <gtest/gtest.h>

#include <string>

#include "core/canvas_safe_area.h"
#include "platform/ui/screen.h"
#include "support/engine_fixture.h"

namespace Pelmora::HCPelmoraCore {
namespace {

using namespace Platform;

class CanvasLayoutTest : public Testing::EngineTest {
 protected:
  // A canvas of the screen's size with a panel stretched over it that carries the fit.
  RectTransform* MakePanel() {
    GameObject* canvasObject = Make("Canvas");
    canvasObject->AddComponent<Canvas>();
    canvasRect = canvasObject->AddComponent<RectTransform>();
    canvasRect->sizeDelta = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    GameObject* panel = scene().CreateGameObject("SafePanel", canvasObject->transform());
    panel->SetActive(false);
    RectTransform* rect = panel->AddComponent<RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    panel->AddComponent<CanvasSafeArea>();
    panel->SetActive(true);
    return rect;
  }

  RectTransform* canvasRect = nullptr;
};

struct SafeAreaCase {
  const char* name;
  int width, height;
  Screen::Rect safe;
  friend void PrintTo(const SafeAreaCase& c, std::ostream* os) { *os << c.name; }
};

class SafeAreaFitTest : public CanvasLayoutTest, public ::testing::WithParamInterface<SafeAreaCase> {};

// Whatever the screen, the fitted panel covers exactly the safe area: its extent (rect times
// scale) is the safe size and its centre the safe centre.
TEST_P(SafeAreaFitTest, PanelCoversExactlyTheSafeArea) {
  const SafeAreaCase& c = GetParam();
  Screen::Set(c.width, c.height, c.safe);
  RectTransform* panel = MakePanel();
  Step(1);
  const Vector2 size = panel->rectSize();
  const Vector3 scale = panel->localScale();
  EXPECT_NEAR(size.x * scale.x, c.safe.width, 0.01f);
  EXPECT_NEAR(size.y * scale.y, c.safe.height, 0.01f);
  EXPECT_FLOAT_EQ(scale.x, scale.y) << "scaled uniformly";
  EXPECT_FLOAT_EQ(scale.z, 1);
  const bool portrait = c.width < c.height;
  EXPECT_FLOAT_EQ(portrait ? panel->sizeDelta.x : panel->sizeDelta.y, 0) << "lengthened along the long axis only";
  const Vector3 centre = panel->localPosition();
  EXPECT_NEAR(centre.x, c.safe.x + c.safe.width / 2 - c.width / 2.0f, 0.01f);
  EXPECT_NEAR(centre.y, c.safe.y + c.safe.height / 2 - c.height / 2.0f, 0.01f);
}

const SafeAreaCase kSafeAreas[] = {
    {"PortraitWholeScreen", 720, 1280, {0, 0, 720, 1280}},
    {"PortraitNotchAndHomeBar", 1125, 2436, {0, 102, 1125, 2202}},
    {"PortraitNarrowedOnBothAxes", 720, 1280, {40, 60, 600, 1100}},
    {"LandscapeNotchOnTheLeft", 2436, 1125, {132, 63, 2172, 1062}},
    {"LandscapeWholeScreen", 1280, 720, {0, 0, 1280, 720}},
    {"SquareCountsAsLandscape", 1000, 1000, {50, 0, 900, 1000}},
};
INSTANTIATE_TEST_SUITE_P(Screens, SafeAreaFitTest, ::testing::ValuesIn(kSafeAreas),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CanvasLayoutTest, PortraitFitIsTheDesignedScaleAndLength) {
  Screen::Set(720, 1280, {40, 60, 600, 1100});
  RectTransform* panel = MakePanel();
  Step(1);
  // rx = 600 / 720, ry = 1100 / 1280: scaled by rx, (ry / rx - 1) x 1280 added to the height.
  const float rx = 600.0f / 720, ry = 1100.0f / 1280;
  EXPECT_FLOAT_EQ(panel->localScale().x, rx);
  EXPECT_FLOAT_EQ(panel->sizeDelta.y, (ry / rx - 1) * 1280);
  EXPECT_EQ(panel->localPosition(), Vector3(-20, -30, 0)) << "safe centre (340, 610) less the screen centre";
}

TEST_F(CanvasLayoutTest, FitsAgainWhenTheParentsPixelSizeChanges) {
  RectTransform* panel = MakePanel();
  Step(2);
  EXPECT_EQ(panel->localScale(), Vector3::one()) << "the headless screen is safe all over";
  // The window turns to landscape with a notch: the canvas follows the screen.
  Screen::Set(1280, 720, {60, 0, 1160, 720});
  canvasRect->sizeDelta = {1280, 720};
  Step(1);
  EXPECT_NEAR(panel->rectSize().x * panel->localScale().x, 1160, 0.01f);
  EXPECT_NEAR(panel->localPosition().x, 0, 0.01f);
  // Screen changes alone, with the same parent size, wait for the next size change.
  Screen::Set(1280, 720, {0, 0, 1280, 720});
  Step(1);
  EXPECT_NEAR(panel->rectSize().x * panel->localScale().x, 1160, 0.01f);
  canvasRect->transform()->setLocalScale({2, 2, 1});
  Step(1);
  EXPECT_NEAR(panel->rectSize().x * panel->localScale().x, 1280, 0.01f) << "a scaled parent is a new pixel size";
}

}  // namespace
}  // namespace Pelmora::HCPelmoraCore
