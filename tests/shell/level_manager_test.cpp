// The level manager's build numbers and counters, a shortened level table, the loading scene's
// held background load, and the victory and defeat buttons that reach the level manager.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/savable_value.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "shell/level_manager.h"
#include "shell/loading_scene.h"
#include "shell/screens.h"
#include "support/engine_fixture.h"

namespace Pelmora::Managers {
namespace {

using namespace Platform;
using HCPelmoraCore::EncodeSavedValue;

// Runs a level manager from a start-up scene built for the test. A saved level must be stored
// before Start, because the manager reads it while scene 0 loads; the tests then drive the manager
// directly or step frames until the loading scene has switched.
class LevelManagerTest : public Testing::EngineTest {
 protected:
  // Build number 0: the start-up scene with the level manager (and the loading screen when
  // `secondsToLoad` is given); 1..8: level scenes named "Level<n>".
  void RegisterScenes(std::vector<int32_t> table, float secondsToLoad = -1, float levelLoadSeconds = 0) {
    // The builder runs at LoadScene, after RegisterScenes has returned, so it captures the table
    // and the seconds by value; references would dangle.
    SceneManager::RegisterScene(0, "Loading", [=](Scene& s) {
      GameObject* go = s.CreateGameObject("LevelManager");
      go->AddComponent<LevelManager>()->playableLevel = table;
      // Zero is a real hold and still adds the loading screen; a negative value, the default,
      // leaves it out.
      if (secondsToLoad >= 0) {
        s.CreateGameObject("Loader")->AddComponent<System::LoadingScene>()->secondsToLoad = secondsToLoad;
      }
    });
    // A table entry e opens build number e + 1, so these eight scenes serve the entries 0 to 7.
    for (int n = 1; n <= 8; ++n) {
      SceneManager::RegisterScene(
          n, "Level" + std::to_string(n), [](Scene&) {}, levelLoadSeconds);
    }
  }
  LevelManager* Start(std::vector<int32_t> table, float secondsToLoad = -1, float levelLoadSeconds = 0) {
    RegisterScenes(std::move(table), secondsToLoad, levelLoadSeconds);
    SceneManager::LoadScene(0);
    return LevelManager::Instance();
  }
  static void StoreLevel(int32_t level) { PrefsStore::SetString("Level", EncodeSavedValue(level)); }
  // The frame (counted from now) at which the active scene becomes `name`; -1 within `limit`.
  int FramesUntilScene(const std::string& name, int limit) {
    // The name is compared after each frame, so 1 means the scene was active when the first frame
    // ended.
    for (int frame = 1; frame <= limit; ++frame) {
      Step(1);
      if (scene().name() == name) return frame;
    }
    return -1;
  }

  // A fixture member exists before the test body runs, so warnings logged while the start-up scene
  // loads are captured too.
  LogCapture log;
};

// With nothing stored the level is 0, and playableLevel[0] + 1 = 2 + 1 gives Level3. A table that
// does not begin with 0 tells the entry apart from the level's own number.
TEST_F(LevelManagerTest, FirstRunSavesBothCountersAndTheLoadingSceneOpensTheFirstEntryPlusOne) {
  LevelManager* levels = Start({2, 0, 1}, 0);
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(PrefsStore::GetString("Level", ""), EncodeSavedValue(0));
  EXPECT_EQ(PrefsStore::GetString("Total_Level", ""), EncodeSavedValue(0));
  EXPECT_EQ(levels->CurrentLevel(), 3);
  EXPECT_EQ(levels->TotalLevels(), 0);
  EXPECT_EQ(FramesUntilScene("Level3", 5), 2) << "held for 0 s: allowed at the routine's first resumption";
  EXPECT_EQ(LevelManager::Instance(), levels) << "survives the load";
}

TEST_F(LevelManagerTest, LoadNextLevelAtTheEndOfTheTableWritesTwiceAndOpensTheFirstLevelAgain) {
  StoreLevel(2);
  LevelManager* levels = Start({0, 1, 2});
  // Moves to a level scene first, so the manager must already have survived one load when it
  // advances.
  SceneManager::LoadScene(5);
  std::vector<int32_t> seen;
  // The listener reads the value at the moment of each notification, which is how the passing 3 is
  // seen: level 2 rises to 3, past the three entries, and is then written back to 0.
  Subscription listener1 = levels->level->OnChanged.Add([&] { seen.push_back(levels->level->Value()); });
  levels->LoadNextLevel();
  EXPECT_EQ(seen, (std::vector<int32_t>{3, 0})) << "two writes, two notifications";
  EXPECT_EQ(levels->level->PrevValue(), 3);
  EXPECT_EQ(levels->TotalLevels(), 1);
  EXPECT_EQ(PrefsStore::GetString("Total_Level", ""), EncodeSavedValue(1));
  EXPECT_EQ(scene().buildIndex(), 1) << "level 0's scene, as the loading scene opens it";
  EXPECT_EQ(LevelManager::Instance(), levels) << "the start-up scene's copy destroyed itself";
}

// From level 0 the first call goes to level 1, entry 5, scene 6; the second to level 2, entry 6,
// scene 7. The total rises with each call.
TEST_F(LevelManagerTest, LoadNextLevelInsideTheTableOpensTheNextLevelsScene) {
  LevelManager* levels = Start({4, 5, 6});
  levels->LoadNextLevel();
  EXPECT_EQ(levels->level->Value(), 1);
  EXPECT_EQ(scene().buildIndex(), 6) << "playableLevel[1] + 1";
  levels->LoadNextLevel();
  EXPECT_EQ(scene().buildIndex(), 7);
  EXPECT_EQ(levels->TotalLevels(), 2);
}

TEST_F(LevelManagerTest, RestartLevelLoadsTheTableEntryWithoutThePlusOne) {
  StoreLevel(1);
  LevelManager* levels = Start({3, 5, 7});
  EXPECT_EQ(levels->CurrentLevel(), 6);
  levels->RestartLevel();
  EXPECT_EQ(scene().buildIndex(), 5);
  EXPECT_EQ(levels->level->Value(), 1);
  EXPECT_EQ(levels->TotalLevels(), 0);
}

// One saved level that does not fit the table, with the exact warning expected for it. PrintTo
// makes a failure show the case's name in place of its raw bytes.
struct ShortenedCase {
  const char* name;
  int32_t stored;
  const char* warning;
  friend void PrintTo(const ShortenedCase& c, std::ostream* os) { *os << c.name; }
};

class ShortenedTableTest : public LevelManagerTest, public ::testing::WithParamInterface<ShortenedCase> {};

TEST_P(ShortenedTableTest, ASavedLevelPastTheTableStartsAgainAtZeroWithAWarning) {
  StoreLevel(GetParam().stored);
  LevelManager* levels = Start({0, 1, 2}, 0);
  // The reset must reach both the value in memory and the store; otherwise the next run would read
  // the misfit again and repeat the warning.
  EXPECT_EQ(levels->level->Value(), 0);
  EXPECT_EQ(PrefsStore::GetString("Level", ""), EncodeSavedValue(0));
  EXPECT_EQ(log.Count(GetParam().warning), 1);
  EXPECT_EQ(FramesUntilScene("Level1", 5), 2) << "the loading scene opens the first level";
}

// Three entries allow the levels 0 to 2, so 3 and -1 are the nearest misfits on either side and 5
// lies well past the end.
const ShortenedCase kShortened[] = {
    {"PastTheEnd", 5, "Saved level 5 does not fit the 3 playable levels; starting again at level 0"},
    {"JustPastTheEnd", 3, "Saved level 3 does not fit the 3 playable levels; starting again at level 0"},
    {"Negative", -1, "Saved level -1 does not fit the 3 playable levels; starting again at level 0"},
};
INSTANTIATE_TEST_SUITE_P(Levels, ShortenedTableTest, ::testing::ValuesIn(kShortened),
                         [](const auto& p) { return std::string(p.param.name); });

// Level 2 is the last that fits three entries, so it must load without a log entry. The table is
// emptied only afterwards, which leads the error to CurrentLevel and not to the check at start-up.
TEST_F(LevelManagerTest, ALevelThatFitsIsKeptAndAnEmptyTableFailsClearly) {
  StoreLevel(2);
  LevelManager* levels = Start({0, 1, 2});
  EXPECT_EQ(levels->level->Value(), 2);
  EXPECT_EQ(log.entries().size(), 0u);
  levels->playableLevel.clear();
  try {
    levels->CurrentLevel();
    // Reached only when CurrentLevel returns; without it a missing exception would let the test
    // pass.
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "LevelManager: level 2 is outside the 0 playable levels");
  }
}

TEST_F(LevelManagerTest, LoadingSceneShowsTheLevelOnceTheHoldHasPassed) {
  Start({0}, 0.5f);
  // Requested in frame 1; the half-second wait of game time ends in frame 31, the scene
  // switches at the end of that frame.
  EXPECT_EQ(FramesUntilScene("Level1", 120), 31);
}

struct HoldCase {
  const char* name;
  float secondsToLoad;
  int frame;  // the frame in which the level appears, counted from the start-up scene's load
  friend void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }
};

class LoadingHoldTest : public LevelManagerTest, public ::testing::WithParamInterface<HoldCase> {};

// The hold is the authored number of seconds itself, not rounded to whole milliseconds: a hold
// just past a frame's end waits for the next frame, one just within it does not.
TEST_P(LoadingHoldTest, TheHoldIsTheAuthoredSecondsExactly) {
  Start({0}, GetParam().secondsToLoad);
  EXPECT_EQ(FramesUntilScene("Level1", 120), GetParam().frame);
}

// A frame lasts 1/60 s, about 0.016667 s. 0.01665 s fits into one frame, but rounded to 17 ms it
// would need two. 0.5004 s outlasts the 30 frames of half a second and needs a 31st, but rounded
// to 500 ms it would not. The request itself takes frame 1, hence one more in each expected
// number.
const HoldCase kHolds[] = {
    {"Zero", 0.0f, 2},
    {"JustWithinOneFrame", 0.01665f, 2},
    {"HalfASecond", 0.5f, 31},
    {"JustPastHalfASecond", 0.5004f, 32},
};
INSTANTIATE_TEST_SUITE_P(Holds, LoadingHoldTest, ::testing::ValuesIn(kHolds),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LevelManagerTest, LoadingSceneHoldCountsGameTime) {
  Start({0}, 0.5f);
  // Each frame now adds 1/120 s of game time, so the half second takes 60 frames after the one
  // that made the request.
  Time::setTimeScale(0.5f);
  EXPECT_EQ(FramesUntilScene("Level1", 120), 61) << "half speed: twice the frames";
}

// The hold ends in frame 31, but the load needs 60 frames after frame 1, so the later of the two
// decides.
TEST_F(LevelManagerTest, LoadingSceneShowsASlowLevelWhenLoadingCompletes) {
  Start({0}, 0.5f, 1.0f);
  // Loading takes a second of real time counted from the end of frame 1.
  EXPECT_EQ(FramesUntilScene("Level1", 120), 61);
}

TEST_F(LevelManagerTest, LoadingSceneWithoutALevelManagerIsAnError) {
  SceneManager::RegisterScene(1, "Bare",
                              [](Scene& s) { s.CreateGameObject("Loader")->AddComponent<System::LoadingScene>(); });
  SceneManager::LoadScene(1);
  Step(1);
  // Stops the test here when nothing was logged, since back() on an empty list is undefined.
  ASSERT_FALSE(log.entries().empty());
  EXPECT_THAT(log.entries().back().message, ::testing::HasSubstr("no level manager is registered"));
}

TEST_F(LevelManagerTest, VictoryAndDefeatButtonsGoToTheNextLevelAndRestart) {
  StoreLevel(1);
  Start({3, 5, 7});
  GameObject* victory = Make("Victory");
  // The screen is put together while inactive, so its button is already assigned when
  // SetActive(true) switches it on.
  victory->SetActive(false);
  // Held as a Ref, unlike the other buttons, because it is read again after its scene has gone and
  // must then test as false.
  Ref<Button> next = victory->AddComponent<Button>();
  victory->AddComponent<UI::VictoryScreen>()->nextLevelButton = next;
  victory->SetActive(true);
  GameObject* defeat = Make("Defeat");
  defeat->SetActive(false);
  Button* restart = defeat->AddComponent<Button>();
  defeat->AddComponent<UI::DefeatScreen>()->restartLevelButton = restart;
  defeat->SetActive(true);
  Step(1);
  restart->Click();
  Step(1);
  EXPECT_EQ(scene().buildIndex(), 5) << "RestartLevel: the table entry of level 1";
  // The screens went with the scene; a new victory screen in the level scene goes on.
  GameObject* again = Make("Victory");
  again->SetActive(false);
  Button* nextAgain = again->AddComponent<Button>();
  again->AddComponent<UI::VictoryScreen>()->nextLevelButton = nextAgain;
  again->SetActive(true);
  Step(1);
  nextAgain->Click();
  Step(1);
  // The restart left the level at 1, so this one step leads to 2, and the scene is 7 + 1 = 8.
  EXPECT_EQ(LevelManager::Instance()->level->Value(), 2);
  EXPECT_EQ(scene().buildIndex(), 8) << "LoadNextLevel: the scene of level 2, playableLevel[2] + 1";
  EXPECT_FALSE(next) << "the first victory screen went with its scene";
}

}  // namespace
}  // namespace Pelmora::Managers
