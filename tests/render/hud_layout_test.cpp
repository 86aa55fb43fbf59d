// The village's HUD laid out at every supported window size: inside each purchase tile the
// icon, the name, the level line and the price bar never overlap, each text's letters fit its
// rect, and the tiles stay on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "content/data_set.h"
#include "platform/engine/transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui.h"
#include "render/ui_layout.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Pelmora::Platform;
using Pelmora::Render::BuildUiLayout;
using Pelmora::Render::PixelRect;
using Pelmora::Render::UiElement;

// Checks the rectangles that BuildUiLayout gives for a village scene, comparing numbers instead of
// the pixels of a picture. Each test builds scene 1 into the fixture's scene, sets the screen to
// the size under test and only then computes the layout. Elements point back to their scene
// objects, which is how a test tells whose rectangle it holds. The rectangles then go in pairs
// through two predicates, one strict about overlap and one lenient about containment.
struct WindowSize {
  const char* name;
  int width, height;
  // GoogleTest finds this by argument-dependent lookup, so a failure shows the size's name instead
  // of the struct's bytes.
  friend void PrintTo(const WindowSize& w, std::ostream* os) { *os << w.name; }
};

class HudLayoutTest : public EngineTest, public ::testing::WithParamInterface<WindowSize> {};

// Strict comparisons let neighbours share an edge: a rect from x 0 to 10 and one starting at 10 do
// not overlap, as 10 < 10 is false.
bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool Inside(const PixelRect& in, const PixelRect& out) {
  const float slack = 0.5f;  // a rounding of a pixel
  return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.width <= out.x + out.width + slack &&
         in.y + in.height <= out.y + out.height + slack;
}

TEST_P(HudLayoutTest, TilesKeepTheirPartsApartAndOnScreen) {
  const WindowSize& size = GetParam();
  auto data = Content::LoadDataSet();
  data->BuildScene(1, scene());
  Screen::Set(size.width, size.height, {0, 0, static_cast<float>(size.width), static_cast<float>(size.height)});
  std::vector<const Scene*> scenes{&scene()};
  // Every part of every tile shown, as each state shows some of them.
  auto layers = BuildUiLayout(scenes);
  // Finds a tile's element by its path below the tile, or null if it has none. The pointer leads
  // into `layers`, which must stay unchanged while it is used.
  auto find = [&](const GameObject* tile, const std::string& path) -> const UiElement* {
    for (const auto& layer : layers) {
      for (const UiElement& e : layer.elements) {
        if (!e.object->transform()->IsChildOf(tile->transform())) continue;
        std::string at;
        // Climbs from the element and prepends each parent's name: "Tier" becomes "Icon/Tier". The
        // tile's own name is left out, so the empty path means the tile itself.
        for (const Transform* t = e.object->transform(); t && t != tile->transform(); t = t->parent()) {
          at = at.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + at;
        }
        if (at == path) return &e;
      }
    }
    return nullptr;
  };
  const PixelRect screen{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
  int tiles = 0;
  for (const char* name : {"Add Dragon", "Income", "Arena", "Merge"}) {
    const GameObject* tile = nullptr;
    // Only direct children of "Buttons" count, since a name can recur elsewhere: "Income" is also
    // a line of the money panel.
    for (const Transform* t : scene().Find("Buttons")->transform()->children()) {
      if (t->gameObject()->name() == name) tile = t->gameObject();
    }
    ASSERT_NE(tile, nullptr) << name;
    const UiElement* self = find(tile, "");
    ASSERT_NE(self, nullptr) << name;
    EXPECT_TRUE(Inside(self->rect, screen)) << name << " on the screen";
    // The Merge tile's level line sits below its icon in the hierarchy, yet its rect must still
    // keep clear of the icon's.
    std::string level = std::string(name) == "Merge" ? "Icon/Tier" : "Level";
    std::vector<std::pair<std::string, const UiElement*>> rows;
    for (const std::string& part : {std::string("Name"), std::string("Icon"), level, std::string("Price Bar")}) {
      const UiElement* e = find(tile, part);
      ASSERT_NE(e, nullptr) << part;
      rows.emplace_back(part, e);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_TRUE(Inside(rows[i].second->rect, self->rect)) << rows[i].first << " inside its tile";
      // Starting at i + 1 takes each pair once and no part with itself: six pairs for four parts.
      for (size_t j = i + 1; j < rows.size(); ++j) {
        EXPECT_FALSE(Overlap(rows[i].second->rect, rows[j].second->rect)) << rows[i].first << " and " << rows[j].first;
      }
    }
    // The letters of each text of the tile fit the height of its rect (the width is fitted by
    // smaller letters when drawn).
    for (const auto& layer : layers) {
      for (const UiElement& e : layer.elements) {
        if (!e.text || !e.object->transform()->IsChildOf(tile->transform())) continue;
        float lines = 1 + static_cast<float>(std::count(e.text->text.begin(), e.text->text.end(), '\n'));
        float height = e.text->fontSize * e.unit * (1.15f * (lines - 1) + 1);
        EXPECT_LE(height, e.rect.height + 0.5f) << e.object->name() << " of " << name;
      }
    }
    ++tiles;
  }
  EXPECT_EQ(tiles, 4);
}

// The top of the screen: the money, the income per minute under it, the lasting village bonus
// (shown from the second village on) and a first-time hint, all shown at once, keep apart.
TEST_P(HudLayoutTest, TheMoneyIncomeVillageBonusAndHintKeepApart) {
  const WindowSize& size = GetParam();
  auto data = Content::LoadDataSet();
  data->BuildScene(1, scene());
  Screen::Set(size.width, size.height, {0, 0, static_cast<float>(size.width), static_cast<float>(size.height)});
  auto child = [&](const char* parent, const char* name) -> GameObject* {
    GameObject* p = scene().Find(parent);
    if (!p) return nullptr;
    for (const Transform* t : p->transform()->children()) {
      if (t->gameObject()->name() == name) return t->gameObject();
    }
    return nullptr;
  };
  const std::vector<std::pair<std::string, GameObject*>> parts{{"money", child("Money Panel", "Money")},
                                                               {"income", child("Money Panel", "Income")},
                                                               {"village bonus", child("HUD", "Bonus")},
                                                               {"hint", child("Hints", "Hint")}};
  for (const auto& [name, object] : parts) {
    ASSERT_NE(object, nullptr) << name;
    // Must come before the layout is built, so that parts hidden at the start are laid out too.
    object->SetActive(true);
  }
  std::vector<const Scene*> scenes{&scene()};
  auto layers = BuildUiLayout(scenes);
  std::vector<std::pair<std::string, PixelRect>> rects;
  for (const auto& [name, object] : parts) {
    for (const auto& layer : layers) {
      for (const UiElement& e : layer.elements) {
        if (e.object == object) rects.emplace_back(name, e.rect);
      }
    }
  }
  // Without this, a part missing from the layout would drop out of the comparisons below
  // unnoticed.
  ASSERT_EQ(rects.size(), parts.size());
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = i + 1; j < rects.size(); ++j) {
      EXPECT_FALSE(Overlap(rects[i].second, rects[j].second)) << rects[i].first << " and " << rects[j].first;
    }
  }
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Sizes, HudLayoutTest,
                         ::testing::Values(WindowSize{"Phone360x640", 360, 640}, WindowSize{"Phone720x1280", 720, 1280},
                                           WindowSize{"Tall1080x2340", 1080, 2340},
                                           WindowSize{"Tablet1440x2560", 1440, 2560},
                                           WindowSize{"Landscape1280x720", 1280, 720},
                                           WindowSize{"Landscape2560x1440", 2560, 1440}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace Pelmora::Testing
