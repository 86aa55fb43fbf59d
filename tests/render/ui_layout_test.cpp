// The HUD's rects against window sizes and a safe area, and the click hit test.

#include "render/ui_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/canvas_group.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Pelmora::Platform;
using Pelmora::Render::BuildUiLayout;
using Pelmora::Render::HitTest;
using Pelmora::Render::PixelRect;
using Pelmora::Render::UiCanvasLayer;

class UiLayoutTest : public EngineTest {
 protected:
  GameObject* MakeCanvas(const std::string& name, int order) {
    GameObject* c = Make(name);
    c->AddComponent<Canvas>()->sortingOrder = order;
    return c;
  }
  // A child with a rect transform: anchors, pivot, position and size in UI units.
  GameObject* MakeRect(const std::string& name, GameObject* parent, Vector2 aMin, Vector2 aMax, Vector2 pivot,
                       Vector2 pos, Vector2 size) {
    GameObject* o = scene().CreateGameObject(name, parent->transform());
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = aMin;
    r->anchorMax = aMax;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    o->AddComponent<Image>();
    return o;
  }
  GameObject* MakeButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
    GameObject* o = MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    o->AddComponent<Button>();
    return o;
  }
  std::vector<UiCanvasLayer> Layout() { return BuildUiLayout({&scene()}); }
  PixelRect RectOf(const std::string& name) {
    for (const auto& layer : Layout()) {
      for (const auto& e : layer.elements) {
        if (e.object->name() == name) return e.rect;
      }
    }
    ADD_FAILURE() << name << " is not laid out";
    return {};
  }
  std::string Hit(float x, float y) {
    Button* b = HitTest(Layout(), x, y);
    return b ? b->name() : "none";
  }
};

struct LayoutCase {
  const char* name;
  int width, height;
  Screen::Rect safe;
  PixelRect topBar;  // stretched across the top, 120 units high, 10 units from the top
  PixelRect corner;  // 100x50 at the bottom-right corner, 20 units in
  PixelRect centre;  // 200x100 at the centre, moved 50 units up
};
// Cases print as their names.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class UiLayoutSizeTest : public UiLayoutTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(UiLayoutSizeTest, RectsFollowTheWindowAndItsSafeArea) {
  const LayoutCase& c = GetParam();
  Screen::Set(c.width, c.height, c.safe);
  GameObject* canvas = MakeCanvas("Canvas", 0);
  MakeRect("TopBar", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 120});
  MakeRect("Corner", canvas, {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {100, 50});
  MakeRect("Centre", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 50}, {200, 100});
  auto expectRect = [](const char* what, PixelRect got, PixelRect want) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
  };
  expectRect("top bar", RectOf("TopBar"), c.topBar);
  expectRect("corner", RectOf("Corner"), c.corner);
  expectRect("centre", RectOf("Centre"), c.centre);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UiLayoutSizeTest,
                         ::testing::Values(
                             // The reference screen: one unit per pixel.
                             LayoutCase{"Portrait720x1280",
                                        720,
                                        1280,
                                        {0, 0, 720, 1280},
                                        {0, 1150, 720, 120},
                                        {600, 20, 100, 50},
                                        {260, 640, 200, 100}},
                             // Twice as wide and tall: two pixels per unit.
                             LayoutCase{"Portrait1440x2560",
                                        1440,
                                        2560,
                                        {0, 0, 1440, 2560},
                                        {0, 2300, 1440, 240},
                                        {1200, 40, 200, 100},
                                        {520, 1280, 400, 200}},
                             // A landscape window: the height sets the unit (0.5 px), the width stretches.
                             LayoutCase{"Landscape1280x640",
                                        1280,
                                        640,
                                        {0, 0, 1280, 640},
                                        {0, 575, 1280, 60},
                                        {1220, 10, 50, 25},
                                        {590, 320, 100, 50}},
                             // A phone with a notch at the top and a bar at the bottom: 720x1280 of 720x1400 is safe,
                             // starting 40 px up; everything keeps inside it.
                             LayoutCase{"SafeAreaNotch",
                                        720,
                                        1400,
                                        {0, 40, 720, 1280},
                                        {0, 1190, 720, 120},
                                        {600, 60, 100, 50},
                                        {260, 680, 200, 100}}),
                         [](const ::testing::TestParamInfo<LayoutCase>& c) { return std::string(c.param.name); });

// The player's HUD scale: units grow or shrink with it, but a larger HUD never pushes the 720
// units of its width out of the safe area.
TEST_F(UiLayoutTest, TheHudScaleSizesTheUnitWithinTheScreensWidth) {
  struct Case {
    const char* what;
    Screen::Rect safe;
    float scale, unit;
  };
  for (const Case& c : {Case{"portrait, smaller", {0, 0, 720, 1280}, 0.75f, 0.75f},
                        Case{"portrait, larger: no room", {0, 0, 720, 1280}, 1.5f, 1.0f},
                        Case{"landscape, larger", {0, 0, 1280, 640}, 1.5f, 0.75f},
                        Case{"wide, larger up to the width", {0, 0, 1600, 1000}, 1.5f, 1.171875f},
                        Case{"landscape, smaller", {0, 0, 1280, 640}, 0.75f, 0.375f}}) {
    EXPECT_FLOAT_EQ(Pelmora::Render::UiUnit(c.safe, c.scale), c.unit) << c.what;
  }
  // The layout takes the screen's scale.
  Screen::Set(1280, 640, {0, 0, 1280, 640});
  Screen::SetPreferences({1.5f, false, false});
  MakeRect("Centre", MakeCanvas("Canvas", 0), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
  EXPECT_FLOAT_EQ(RectOf("Centre").width, 150);
  Screen::SetPreferences({});
  EXPECT_FLOAT_EQ(RectOf("Centre").width, 100);
}

TEST_F(UiLayoutTest, ScaleAndLocalPositionOfAParentCarryToItsChildren) {
  GameObject* canvas = MakeCanvas("Canvas", 0);
  GameObject* panel = MakeRect("Panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
  panel->transform()->setLocalScale({2, 2, 1});
  panel->transform()->setLocalPosition({10, 0, 0});
  MakeRect("Child", panel, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50});
  PixelRect p = RectOf("Panel");
  EXPECT_FLOAT_EQ(p.width, 400);
  EXPECT_FLOAT_EQ(p.x, 360 + 10 - 200);
  PixelRect c = RectOf("Child");
  EXPECT_FLOAT_EQ(c.width, 100);
  EXPECT_FLOAT_EQ(c.x + c.width, p.x + p.width);
  EXPECT_FLOAT_EQ(c.y + c.height, p.y + p.height);
}

TEST_F(UiLayoutTest, CanvasGroupsMultiplyAlphaAndSwitchOffClicksBelowThem) {
  GameObject* canvas = MakeCanvas("Canvas", 0);
  auto* outer = canvas->AddComponent<CanvasGroup>();
  outer->alpha = 0.5f;
  GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* inner = panel->AddComponent<CanvasGroup>();
  inner->alpha = 0.5f;
  MakeButton("Play", panel, {0, 0}, {200, 100});
  std::vector<UiCanvasLayer> layers = Layout();
  ASSERT_EQ(layers.size(), 1u);
  for (const auto& e : layers[0].elements) {
    if (e.object->name() == "Play") {
      EXPECT_FLOAT_EQ(e.alpha, 0.25f);
    }
  }
  EXPECT_EQ(Hit(360, 640), "Play");
  inner->interactable = false;
  EXPECT_EQ(Hit(360, 640), "none");
  inner->interactable = true;
  outer->blocksRaycasts = false;
  EXPECT_EQ(Hit(360, 640), "none");
}

// A canvas standing in the world (the floating amounts) is drawn with the world: it is no HUD
// layer and takes no clicks, whether it is a root or hangs under a plain object or a HUD canvas.
TEST_F(UiLayoutTest, WorldSpaceCanvasesAreLeftToTheWorld) {
  GameObject* hud = MakeCanvas("Hud", 0);
  MakeButton("Play", hud, {0, 0}, {200, 100});
  GameObject* world = Make("World");
  for (GameObject* parent : {world, hud}) {
    GameObject* floating = scene().CreateGameObject("Amount", parent->transform());
    floating->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
    MakeButton("Floating", floating, {0, 0}, {720, 1280});
  }
  std::vector<UiCanvasLayer> layers = Layout();
  ASSERT_EQ(layers.size(), 1u);
  for (const auto& e : layers[0].elements) EXPECT_NE(e.object->name(), "Floating");
  EXPECT_EQ(Hit(360, 640), "Play");
  EXPECT_EQ(Hit(20, 20), "none");
}

// Two buttons overlapping at the centre; Back is drawn first, Front over it.
class HitTestTest : public UiLayoutTest {
 protected:
  void SetUp() override {
    UiLayoutTest::SetUp();
    hud = MakeCanvas("Hud", 0);
    back = MakeButton("Back", hud, {-50, 0}, {200, 100});
    front = MakeButton("Front", hud, {50, 0}, {200, 100});
  }
  GameObject* hud = nullptr;
  GameObject* back = nullptr;
  GameObject* front = nullptr;
};

TEST_F(HitTestTest, TheFrontmostButtonUnderThePointTakesTheClick) {
  EXPECT_EQ(Hit(360, 640), "Front") << "the overlap";
  EXPECT_EQ(Hit(280, 640), "Back") << "only the back one is there";
  EXPECT_EQ(Hit(440, 640), "Front");
  EXPECT_EQ(Hit(360, 700), "none") << "above both";
  EXPECT_EQ(Hit(10, 10), "none");
}

TEST_F(HitTestTest, HiddenDisabledOrNotInteractableButtonsAreSkipped) {
  front->SetActive(false);
  EXPECT_EQ(Hit(360, 640), "Back") << "hidden";
  front->SetActive(true);
  front->GetComponent<Button>()->interactable = false;
  EXPECT_EQ(Hit(360, 640), "Back") << "not interactable";
  front->GetComponent<Button>()->interactable = true;
  front->GetComponent<Button>()->setEnabled(false);
  EXPECT_EQ(Hit(360, 640), "Back") << "disabled";
  hud->SetActive(false);
  EXPECT_EQ(Hit(360, 640), "none") << "the whole canvas hidden";
}

TEST_F(HitTestTest, ACanvasWithAHigherSortingOrderIsOnTopWhereverItIsInTheScene) {
  GameObject* menu = MakeCanvas("Menu", 5);
  MakeButton("MenuButton", menu, {0, 0}, {100, 100});
  EXPECT_EQ(Hit(360, 640), "MenuButton");
  menu->GetComponent<Canvas>()->sortingOrder = -1;
  EXPECT_EQ(Hit(360, 640), "Front") << "now below the HUD";
  // A nested canvas (the tap button's) draws and is hit by its own order.
  GameObject* tapCanvas = scene().CreateGameObject("TapCanvas", hud->transform());
  tapCanvas->AddComponent<Canvas>()->sortingOrder = 2;
  MakeButton("Tap", tapCanvas, {0, 0}, {50, 50});
  EXPECT_EQ(Hit(360, 640), "Tap");
  tapCanvas->GetComponent<Canvas>()->sortingOrder = -2;
  EXPECT_EQ(Hit(360, 640), "Front");
}

TEST_F(HitTestTest, TheClickReachesTheButtonsListeners) {
  int clicks = 0;
  Subscription counted = front->GetComponent<Button>()->onClick.Add([&] { ++clicks; });
  Button* b = HitTest(Layout(), 400, 640);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->Click());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace Pelmora::Testing
