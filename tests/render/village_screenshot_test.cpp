// Pictures of the default village as the game builds it from its data, rendered off screen
// under a private Xvfb: the start of a new game, and a late game with the village on fire.

#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/data_set.h"
#include "hud/money_counter.h"
#include "hud/ui_manager.h"
#include "hud/ui_money_anouncer.h"
#include "platform/engine/application.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/transform.h"
#include "platform/math/color.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui.h"
#include "platform/ui/world_text.h"
#include "render/ui_layout.h"
#include "render/window.h"
#include "shell/game_settings.h"
#include "support/xvfb.h"
#include "world/dragon.h"

namespace Pelmora::Testing {
namespace {

using Platform::Color;

struct Shot {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
  Color At(int x, int y) const {  // y from the top
    const unsigned char* p = pixels.get() + (static_cast<size_t>(y) * width + x) * 3;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
  // Pixels (every second one each way) inside the box that pass `test`.
  template <class F>
  int Count(int x0, int y0, int x1, int y1, F test) const {
    int n = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) n += test(At(x, y)) ? 1 : 0;
    return n;
  }
};

bool Near(Color a, Color b, float t) {
  return std::fabs(a.r - b.r) < t && std::fabs(a.g - b.g) < t && std::fabs(a.b - b.b) < t;
}
bool Fire(Color c) { return c.r > 0.85f && c.g > 0.3f && c.g < 0.8f && c.b < 0.35f; }
bool Sky(Color c) { return Near(c, {0.55f, 0.78f, 0.96f, 1}, 0.06f); }
bool Grass(Color c) { return c.g > c.r && c.g > c.b && c.g > 0.25f; }
// The lit meadow mixed with the haze of the horizon, as far ground shows: on the line between
// the two colours.
bool Hazed(Color c) {
  const Color ground{0.19f, 0.36f, 0.17f, 1}, haze{0.8f, 0.88f, 0.9f, 1};
  float t = std::clamp((c.g - ground.g) / (haze.g - ground.g), 0.0f, 1.0f);
  return Near(
      c,
      {ground.r + (haze.r - ground.r) * t, ground.g + (haze.g - ground.g) * t, ground.b + (haze.b - ground.b) * t, 1},
      0.07f);
}
bool White(Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }

class VillageScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Engine::Reset();
    Platform::PrefsStore::Use(std::make_unique<Platform::MemoryPrefs>());
  }
  void TearDown() override { Platform::Engine::Reset(); }

  void StartVillage() {
    Content::RegisterScenes(Content::LoadDataSet());
    Platform::SceneManager::LoadScene(1);
  }
  // The main menu's play button, as a player presses it once the menu has started.
  void PressPlay() {
    Platform::Application::RunFrame();
    Platform::GameObject* menu = Platform::SceneManager::GetActiveScene()->Find("Main Menu");
    ASSERT_NE(menu, nullptr);
    for (Platform::Transform* child : menu->transform()->children()) {
      if (auto* b = child->gameObject()->GetComponent<Platform::Button>()) {
        b->Click();
        return;
      }
    }
    FAIL() << "no play button";
  }
  // A click on the HUD button of this name, as a player makes it.
  void ClickButton(const char* name) {
    Platform::GameObject* go = Platform::SceneManager::GetActiveScene()->Find(name);
    ASSERT_NE(go, nullptr) << name;
    ASSERT_TRUE(go->GetComponent<Platform::Button>()->Click()) << name;
  }
  Shot Take(const char* name, double seconds, int width = 720, int height = 1280) {
    char file[64];
    std::snprintf(file, sizeof file, "pelmora_%s_%d.png", name, static_cast<int>(getpid()));
    std::string path = (std::filesystem::temp_directory_path() / file).string();
    Render::WindowOptions options;
    options.width = width;
    options.height = height;
    options.screenshotPath = path;
    options.screenshotAfter = seconds;
    Render::WindowSession session;
    Shot shot;
    EXPECT_NO_THROW(Render::RenderScreenshot(options, session));
    int channels = 0;
    shot.pixels.reset(stbi_load(path.c_str(), &shot.width, &shot.height, &channels, 3));
    if (!std::getenv("PELMORA_KEEP_SCREENSHOTS")) std::filesystem::remove(path);
    return shot;
  }
  // The active announcers of the village, pooled ones left out.
  std::vector<Animation::UIMoneyAnouncer*> Announcers() {
    std::vector<Animation::UIMoneyAnouncer*> found;
    for (const auto& object : Platform::SceneManager::GetActiveScene()->objects()) {
      if (!object->activeInHierarchy()) continue;
      if (auto* a = object->GetComponent<Animation::UIMoneyAnouncer>()) found.push_back(a);
    }
    return found;
  }
  // Plays frames until `pick` chooses an announcer (at most a minute of game time).
  template <class F>
  Animation::UIMoneyAnouncer* PlayUntil(F pick) {
    for (int frame = 0; frame < 3600; ++frame) {
      for (Animation::UIMoneyAnouncer* a : Announcers()) {
        if (pick(*a)) return a;
      }
      Platform::Application::RunFrame();
    }
    return nullptr;
  }
  // Pixels that differ between two pictures, inside the box and outside it.
  static std::pair<int, int> Differences(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
    int inside = 0, outside = 0;
    for (int y = 0; y < a.height; y += 2) {
      for (int x = 0; x < a.width; x += 2) {
        if (Near(a.At(x, y), b.At(x, y), 0.03f)) continue;
        (x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside) += 1;
      }
    }
    return {inside, outside};
  }
};

TEST_F(VillageScreenshotTest, ANewGameShowsTheVillageToTheTopOfTheScreenAndTheMainMenu) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  StartVillage();
  Shot s = Take("new_game", 1);
  ASSERT_TRUE(s.pixels);
  ASSERT_EQ(s.width, 720);
  EXPECT_EQ(s.Count(0, 0, 720, 150, Sky), 0) << "no empty sky over the village";
  EXPECT_GT(s.Count(0, 0, 720, 150, Hazed), 24000) << "meadow up to the top";
  EXPECT_GT(s.Count(0, 1000, 720, 1280, Grass), 30000) << "grass along the bottom";
  // The play button: green, with white letters in its middle.
  Color button = s.At(230, 840);
  EXPECT_GT(button.g, button.r + 0.2f);
  EXPECT_GT(s.Count(250, 800, 470, 880, White), 200) << "PLAY";
}

TEST_F(VillageScreenshotTest, ALateGameShowsDragonsTheFireAndTheMoney) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  // A returning player with dragons of every tier and a fortune.
  Platform::PrefsStore::SetInt("IS_FIRST_PLAY", 1);
  for (int tier = 1; tier <= 5; ++tier) {
    char key[40];
    std::snprintf(key, sizeof key, "TRUCKS_WITH_LEVEL%d_COUNT", tier);
    Platform::PrefsStore::SetInt(key, 2);
  }
  Platform::PrefsStore::SetString("Currency", "12500000");
  StartVillage();
  PressPlay();
  Shot s = Take("late_game", 4);
  ASSERT_TRUE(s.pixels);
  EXPECT_GT(s.Count(0, 0, 720, 1280, Fire), 100) << "the houses burn";
  EXPECT_GT(s.Count(180, 20, 540, 110, White), 150) << "the money counter's digits";
  const Color tiers[5] = {{0.94f, 0.59f, 0.45f, 1},
                          {0.47f, 0.92f, 1.0f, 1},
                          {0.7f, 0.54f, 0.99f, 1},
                          {0.97f, 1.0f, 0.89f, 1},
                          {0.84f, 0.77f, 0.21f, 1}};
  int dragonPixels = 0;
  for (const Color& t : {tiers[1], tiers[2]}) {  // cyan and violet stand out from grass and fire
    dragonPixels += s.Count(0, 150, 720, 1000, [&](Color c) {
      float k = std::max({c.r, c.g, c.b}) / std::max({t.r, t.g, t.b});
      return k > 0.5f && k < 1.4f && Near(c, {t.r * k, t.g * k, t.b * k, 1}, 0.07f);
    });
  }
  EXPECT_GT(dragonPixels, 30) << "cyan and violet dragons over the village";
}

// Wherever the screen's corners fall, from a tall phone to a landscape window, they show
// meadow fading into haze: no edge of the ground and no sky beyond it.
TEST_F(VillageScreenshotTest, TheGroundReachesTheHorizonOnEveryAspect) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  StartVillage();
  PressPlay();
  // The settings gear stands in a top corner over the world; the world behind it is checked.
  Platform::GameObject* gear = Platform::SceneManager::GetActiveScene()->Find("Gear");
  ASSERT_TRUE(gear);
  gear->SetActive(false);
  Platform::Application::RunFrames(10);
  const std::pair<int, int> sizes[] = {{720, 1560}, {1280, 720}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Shot s = Take("horizon", 0, w, h);
    ASSERT_TRUE(s.pixels);
    const int corner = 60;
    int samples = (corner / 2) * (corner / 2);
    for (int cx : {0, w - corner}) {
      EXPECT_EQ(s.Count(cx, 0, cx + corner, corner, Hazed), samples) << "a top corner at x " << cx;
    }
  }
}

// An income payment's amount, drawn with the world: nothing while the announcer waits out its
// start delay, then "+amount" in the tier's colour beside the paying dragon while it shows. Each
// moment is rendered twice, with the announcers' canvases on and off, so that the difference is
// exactly what they draw.
TEST_F(VillageScreenshotTest, APaymentShowsItsAmountBesideThePayingDragonOnlyWhileTheAnnouncerShows) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  StartVillage();
  PressPlay();
  auto drawnByAnnouncers = [&](const char* name, int x0, int y0, int x1, int y1) {
    Shot with = Take(name, 0);
    std::vector<Platform::Canvas*> canvases;
    for (Animation::UIMoneyAnouncer* a : Announcers()) {
      if (auto* c = a->gameObject()->GetComponent<Platform::Canvas>()) canvases.push_back(c);
    }
    for (Platform::Canvas* c : canvases) c->setEnabled(false);
    Shot without = Take(name, 0);
    for (Platform::Canvas* c : canvases) c->setEnabled(true);
    return Differences(with, without, x0, y0, x1, y1);
  };

  Animation::UIMoneyAnouncer* waiting =
      PlayUntil([](Animation::UIMoneyAnouncer& a) { return a.textContainer && a.textContainer->localScale().x == 0; });
  ASSERT_NE(waiting, nullptr) << "no payment within a minute";
  auto [hiddenNear, hiddenFar] = drawnByAnnouncers("announcer_waiting", 0, 0, 720, 1280);
  EXPECT_EQ(hiddenNear + hiddenFar, 0) << "nothing drawn during the start delay";

  // A payment inside the view, at its fullest.
  const float aspect = 720.0f / 1280.0f;
  Animation::UIMoneyAnouncer* shown = PlayUntil([&](Animation::UIMoneyAnouncer& a) {
    if (!a.textContainer || a.textContainer->localScale().x == 0 || !a.moneyText) return false;
    Platform::Camera* camera = Platform::Camera::main();
    Platform::Vector3 v = camera->WorldToViewportPoint(a.moneyText->transform()->position(), aspect);
    bool inView = v.z > 0 && v.x > 0.15f && v.x < 0.75f && v.y > 0.2f && v.y < 0.85f;
    return inView && a.moneyText->transform()->localScale().x >= 0.8f * a.maxScale.x && a.moneyText->color.a > 0.8f;
  });
  ASSERT_NE(shown, nullptr) << "no payment in view within a minute";
  const std::string amount = shown->moneyText->text;
  const Color tint = shown->moneyText->color;
  // Where the amount stands on the screen, and the dragon nearest to it.
  Platform::Camera* camera = Platform::Camera::main();
  ASSERT_NE(camera, nullptr);
  Platform::Vector3 text = camera->WorldToViewportPoint(shown->moneyText->transform()->position(), aspect);
  int tx = static_cast<int>(text.x * 720), ty = static_cast<int>((1 - text.y) * 1280);
  float nearestDragon = 1e9f;
  for (const auto& object : Platform::SceneManager::GetActiveScene()->objects()) {
    if (!object->activeInHierarchy() || !object->GetComponent<Truck::Dragon>()) continue;
    Platform::Vector3 d = camera->WorldToViewportPoint(object->transform()->position(), aspect);
    nearestDragon = std::min(nearestDragon, std::hypot((d.x - text.x) * 720, (d.y - text.y) * 1280));
  }
  EXPECT_LT(nearestDragon, 140) << "the amount stands by a dragon";
  // The row of coin, plus and amount: from a little left of the text's start to past its end.
  auto [near, far] = drawnByAnnouncers("announcer_shown", tx - 90, ty - 45, tx + 150, ty + 45);
  EXPECT_GT(near, 60) << "\"+" << amount << "\" drawn by the dragon";
  EXPECT_LT(far, near / 3) << "little drawn elsewhere";
  // Its letters in the tier's colour.
  Shot shot = Take("announcer_colour", 0);
  int tinted = shot.Count(tx - 10, ty - 40, tx + 150, ty + 40, [&](Color c) { return Near(c, tint, 0.12f); });
  EXPECT_GT(tinted, 15) << "the amount in its tier's colour";
}

// Dark, as the merge banner's halo is: nothing of the village or the sky comes near.
// Dark and not the meadow's green.
bool Shade(Color c) { return c.r + c.g + c.b < 0.9f && c.r < c.b + 0.05f && !(c.g > c.r + 0.08f && c.g > c.b + 0.08f); }

TEST_F(VillageScreenshotTest, TheMergeBannerIsDrawnOnlyWhileTheMergeIsAnnounced) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  StartVillage();
  PressPlay();
  Platform::Application::RunFrames(60);
  Platform::SceneManager::GetActiveScene()->Find("Money")->GetComponent<MoneyCounter>()->setMoney(1000);
  ClickButton("Add Dragon");
  ClickButton("Add Dragon");
  Platform::Application::RunFrames(2);
  // The banner stands over the middle of the village, between the money and the buttons.
  auto banner = [](const Shot& s) { return s.Count(120, 250, 600, 650, Shade); };
  auto title = [](const Shot& s, Color merge) {
    return s.Count(200, 300, 520, 420, [&](Color c) { return Near(c, merge, 0.08f); });
  };
  Platform::WorldText* titleText = nullptr;
  for (const auto& go : Platform::SceneManager::GetActiveScene()->objects()) {
    if (auto* hud = go->GetComponent<UIManager>()) titleText = hud->mergeTextEffect.Get();
  }
  ASSERT_NE(titleText, nullptr);
  Color merge = titleText->color;
  Shot before = Take("merge_before", 0);
  ClickButton("Merge");
  Platform::Application::RunFrames(60);
  merge = titleText->color;
  merge.a = 1;
  Shot during = Take("merge_during", 0);
  Platform::Application::RunFrames(180);  // the merged dragon is there
  Shot after = Take("merge_after", 0);
  ASSERT_TRUE(before.pixels && during.pixels && after.pixels);
  EXPECT_LT(banner(before), 100) << "no banner before a merge";
  EXPECT_GT(banner(during), 4000) << "the banner's dark halo";
  EXPECT_GT(title(during, merge), 300) << "MERGE! in the new tier's colour";
  EXPECT_LT(banner(after), 100) << "the banner has gone";
  EXPECT_LT(title(after, merge), 30);
}

// Relative luminance of an sRGB colour, and the contrast ratio of two luminances (1 to 21).
double Luminance(Color c) {
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// What a text's rect shows, measured: the background is the median luminance of its middle,
// the letters the pixel furthest from it (the inside of a stroke).
struct TextPixels {
  double background = 0, letters = 0;
  Color letterColor;
  int marked = 0;  // pixels (every second one each way) clearly apart from the background
  double contrast() const { return Contrast(background, letters); }
};

class HudScreenshotTest : public VillageScreenshotTest {
 protected:
  // The rect of the element on the object `name` whose parent is `parent`, in picture pixels
  // (top-left origin), for the screen the last picture was taken at.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  Box BoxOf(const std::string& parent, const std::string& name) {
    std::vector<const Platform::Scene*> scenes{Platform::SceneManager::GetActiveScene()};
    for (const auto& layer : Render::BuildUiLayout(scenes)) {
      for (const Render::UiElement& e : layer.elements) {
        const Platform::Transform* up = e.object->transform()->parent();
        if (e.object->name() != name || !up || up->gameObject()->name() != parent) continue;
        int h = Platform::Screen::height();
        return {static_cast<int>(e.rect.x), static_cast<int>(h - e.rect.y - e.rect.height),
                static_cast<int>(e.rect.x + e.rect.width), static_cast<int>(h - e.rect.y)};
      }
    }
    ADD_FAILURE() << "no element " << parent << "/" << name << " on the screen";
    return {};
  }
  static TextPixels Measure(const Shot& s, Box b) {
    // The middle 70 % across: the text is centred, its neighbours (an arrow, a coin) are not.
    int inset = (b.x1 - b.x0) * 15 / 100;
    std::vector<std::pair<double, Color>> px;
    for (int y = std::max(0, b.y0); y < std::min(s.height, b.y1); ++y)
      for (int x = std::max(0, b.x0 + inset); x < std::min(s.width, b.x1 - inset); ++x)
        px.emplace_back(Luminance(s.At(x, y)), s.At(x, y));
    TextPixels t;
    if (px.empty()) return t;
    std::vector<double> lum;
    for (const auto& p : px) lum.push_back(p.first);
    std::nth_element(lum.begin(), lum.begin() + static_cast<long>(lum.size() / 2), lum.end());
    t.background = lum[lum.size() / 2];
    double far = -1;
    for (const auto& [l, c] : px) {
      if (Contrast(l, t.background) > 1.5) ++t.marked;
      if (std::fabs(l - t.background) > far) {
        far = std::fabs(l - t.background);
        t.letters = l;
        t.letterColor = c;
      }
    }
    return t;
  }
};

// A returning player whose first arena is full of dragons, with money for the income upgrade
// and a merge but not the arena: every state of the purchase tiles but the maxed one at once.
TEST_F(HudScreenshotTest, TheHudReadsInEveryStateOfItsTiles) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  Platform::PrefsStore::SetInt("IS_FIRST_PLAY", 1);
  Platform::PrefsStore::SetInt("TRUCKS_WITH_LEVEL1_COUNT", 15);
  Platform::PrefsStore::SetString("Currency", "1000");
  StartVillage();
  PressPlay();
  Platform::Application::RunFrames(60);  // the HUD has faded in
  Shot s = Take("hud_states", 0);
  ASSERT_TRUE(s.pixels);
  struct Reading {
    const char* parent;
    const char* name;
    const char* what;
  };
  for (const Reading& r :
       {Reading{"Money Panel", "Money", "the money"}, Reading{"Money Panel", "Income", "income per minute"},
        Reading{"Income", "Name", "a tile's name"}, Reading{"Income", "Level", "a tile's level"},
        Reading{"Income", "Cost", "an affordable price"}, Reading{"Arena", "Cost", "a price out of reach"},
        Reading{"Arena", "Name", "a dimmed tile's name"}, Reading{"Add Dragon", "Full", "the blocked tile"},
        Reading{"Icon", "Tier", "the tier a merge takes"}}) {
    TextPixels t = Measure(s, BoxOf(r.parent, r.name));
    EXPECT_GE(t.contrast(), 4.5) << r.what << " (" << r.parent << "/" << r.name << ")";
    EXPECT_GT(t.marked, 20) << r.what << " has letters";
  }
  // The price out of reach is red, the affordable one is not.
  Color out = Measure(s, BoxOf("Arena", "Cost")).letterColor, in = Measure(s, BoxOf("Income", "Cost")).letterColor;
  EXPECT_GT(out.r, out.g + 0.3f) << "red";
  EXPECT_GT(in.g, 0.7f) << "the authored gold";
  // The tile of a purchase out of reach is dimmed: its face is darker than an affordable one's.
  double dim = Measure(s, BoxOf("Arena", "Name")).background, lit = Measure(s, BoxOf("Income", "Name")).background;
  EXPECT_LT(dim * 1.8, lit) << "dimmed " << dim << ", lit " << lit;
  // The blocked Dragon tile is not blank: its message fills a good part of it.
  EXPECT_GT(Measure(s, BoxOf("Add Dragon", "Full")).marked, 300);
}

// The high-contrast HUD: every text of the tiles and the money reads at 7:1 or more, the
// dimmed tile included, in the same returning game.
TEST_F(HudScreenshotTest, TheHighContrastHudReadsAtSevenToOne) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  Platform::PrefsStore::SetInt("IS_FIRST_PLAY", 1);
  Platform::PrefsStore::SetInt("TRUCKS_WITH_LEVEL1_COUNT", 15);
  Platform::PrefsStore::SetString("Currency", "1000");
  Platform::PrefsStore::SetInt(Managers::kHighContrastKey, 1);
  StartVillage();
  PressPlay();
  Platform::Application::RunFrames(60);
  ASSERT_TRUE(Platform::Screen::preferences().highContrast);
  Shot s = Take("hud_high_contrast", 0);
  ASSERT_TRUE(s.pixels);
  const std::pair<const char*, const char*> texts[] = {
      {"Money Panel", "Money"}, {"Money Panel", "Income"}, {"Income", "Name"},    {"Income", "Cost"},
      {"Arena", "Name"},        {"Arena", "Cost"},         {"Add Dragon", "Full"}};
  for (const auto& [parent, name] : texts) {
    TextPixels t = Measure(s, BoxOf(parent, name));
    EXPECT_GE(t.contrast(), 7.0) << parent << "/" << name;
    EXPECT_GT(t.marked, 20) << parent << "/" << name << " has letters";
  }
}

}  // namespace
}  // namespace Pelmora::Testing
