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

#include "content/data_set.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/math/color.h"
#include "platform/prefs/prefs_store.h"
#include "hud/money_counter.h"
#include "platform/ui/ui.h"
#include "platform/ui/world_text.h"
#include "render/window.h"
#include "support/xvfb.h"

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
bool Grass(Color c) { return c.g > c.r && c.g > c.b && c.g > 0.4f; }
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
  Shot Take(const char* name, double seconds) {
    char file[64];
    std::snprintf(file, sizeof file, "pelmora_%s_%d.png", name, static_cast<int>(getpid()));
    std::string path = (std::filesystem::temp_directory_path() / file).string();
    Render::WindowOptions options;  // the default portrait 720x1280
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
};

TEST_F(VillageScreenshotTest, ANewGameShowsTheVillageUnderTheSkyAndTheMainMenu) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  StartVillage();
  Shot s = Take("new_game", 1);
  ASSERT_TRUE(s.pixels);
  ASSERT_EQ(s.width, 720);
  EXPECT_GT(s.Count(0, 0, 720, 150, Sky), 20000) << "sky across the top";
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
  const Color tiers[5] = {{0.85f, 0.3f, 0.2f, 1}, {0.3f, 0.75f, 0.3f, 1}, {0.25f, 0.5f, 0.95f, 1},
                          {0.65f, 0.35f, 0.9f, 1}, {1.0f, 0.75f, 0.15f, 1}};
  int dragonPixels = 0;
  for (const Color& t : {tiers[2], tiers[3]}) {  // blue and violet stand out from grass and fire
    dragonPixels += s.Count(0, 150, 720, 1000, [&](Color c) {
      float k = std::max({c.r, c.g, c.b}) / std::max({t.r, t.g, t.b});
      return k > 0.5f && k < 1.4f && Near(c, {t.r * k, t.g * k, t.b * k, 1}, 0.07f);
    });
  }
  EXPECT_GT(dragonPixels, 30) << "blue and violet dragons over the village";
}

// Dark, as the merge banner's halo is: nothing of the village or the sky comes near.
bool Shade(Color c) { return c.r + c.g + c.b < 0.9f && c.r < c.b + 0.05f; }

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
  Color merge = Platform::SceneManager::GetActiveScene()->Find("Title")->GetComponent<Platform::WorldText>()->color;
  Shot before = Take("merge_before", 0);
  ClickButton("Merge");
  Platform::Application::RunFrames(60);
  merge = Platform::SceneManager::GetActiveScene()->Find("Title")->GetComponent<Platform::WorldText>()->color;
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

}  // namespace
}  // namespace Pelmora::Testing
