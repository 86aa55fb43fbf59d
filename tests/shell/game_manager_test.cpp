// The game state and its screens: start, play, play twice, settings, the win and loss screens,
// the out-of-range state, the first play's report and the victory and defeat buttons.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/custom_analytics.h"
#include "core/constants.h"
#include "core/ui_element.h"
#include "platform/analytics/analytics_recorder.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/time/time.h"
#include "shell/game_manager.h"
#include "shell/screens.h"
#include "shell/ui_controller.h"
#include "support/engine_fixture.h"

namespace Pelmora::Managers {
namespace {

using namespace Platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> screenCalls;

// A screen element that writes down what it is asked to do.
struct RecordingElement : HCPelmoraCore::UIElement {
  // Records and does nothing else, so a screen that is found active was activated by its caller
  // and not by the element.
  void Show() override { screenCalls.push_back(name() + ".Show"); }
  void Hide() override { screenCalls.push_back(name() + ".Hide"); }
  void ShowInstantly() override { screenCalls.push_back(name() + ".ShowInstantly"); }
  void HideInstantly() override { screenCalls.push_back(name() + ".HideInstantly"); }
};

class GameManagerTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    Testing::EngineTest::SetUp();
    screenCalls.clear();
  }

  // The shell's scene: the game manager, the screen controller with four inactive screens and
  // the main menu's play button, loaded like authored content (fields before Awake).
  void LoadShell() {
    // The builder fills in manager and play, so both stay null until the scene is loaded below.
    SceneManager::RegisterScene(1, "Shell", [this](Scene& s) {
      manager = s.CreateGameObject("GameManager")->AddComponent<GameManager>();
      auto* controller = s.CreateGameObject("UI")->AddComponent<UI::UIController>();
      controller->mainMenu = Screen(s, "MainMenu");
      controller->mainGame = Screen(s, "MainGame");
      controller->victoryScreen = Screen(s, "Victory");
      controller->defeatScreen = Screen(s, "Defeat");
      play = s.CreateGameObject("Play", controller->mainMenu->transform())->AddComponent<Button>();
      // This component sits on the inactive menu object. It starts only after the controller has
      // activated the menu, which is why a test that clicks play needs two steps.
      controller->mainMenu->gameObject()->AddComponent<UI::MainMenuUI>()->playButton = play;
    });
    SceneManager::LoadScene(1);
  }
  static RecordingElement* Screen(Scene& s, const char* name) {
    GameObject* go = s.CreateGameObject(name);
    // Deactivated before the element is added, so each screen starts out hidden and Active() can
    // show which ones the controller turned on.
    go->SetActive(false);
    return go->AddComponent<RecordingElement>();
  }
  bool Active(const char* name) { return scene().Find(name)->activeSelf(); }

  GameManager* manager = nullptr;
  Button* play = nullptr;
  LogCapture log;
};

TEST_F(GameManagerTest, StartEntersTheMainMenuAndShowsItAnimated) {
  LoadShell();
  EXPECT_EQ(manager->State(), GameState::None) << "until started";
  Step(1);
  EXPECT_EQ(manager->State(), GameState::MainMenu);
  EXPECT_EQ(Time::targetFrameRate(), 60);
  EXPECT_TRUE(Active("MainMenu"));
  EXPECT_FALSE(Active("MainGame"));
  // Exact list: entering the menu at start sends no hide call to the other screens.
  EXPECT_THAT(screenCalls, ElementsAre("MainMenu.Show"));
  ASSERT_EQ(log.Count("<color=green>New state: MainMenu</color>"), 1);
  // Count() gives a number only, so the entry is looked up again to check which object it was
  // logged for.
  for (const LogEntry& e : log.entries()) {
    if (e.message == "<color=green>New state: MainMenu</color>") {
      EXPECT_EQ(e.context, "GameManager");
    }
  }
}

TEST_F(GameManagerTest, PlayHidesTheMenuAtOnceAndShowsTheGameAtOnceEveryTime) {
  LoadShell();
  Step(2);  // the menu, activated in the first frame, starts (and wires its button) in the second
  screenCalls.clear();
  ASSERT_TRUE(play->Click());
  EXPECT_EQ(manager->State(), GameState::Game);
  EXPECT_THAT(screenCalls, ElementsAre("MainMenu.HideInstantly", "MainGame.ShowInstantly"));
  EXPECT_TRUE(Active("MainGame"));
  EXPECT_TRUE(Active("MainMenu")) << "nothing is deactivated: hiding is the element's business";
  EXPECT_EQ(log.Count("<color=green>New state: Game</color>"), 1);
  screenCalls.clear();
  // The state is already Game. The change is not skipped as a repeat: the same two calls are made
  // and a second line is logged.
  play->Click();
  EXPECT_THAT(screenCalls, ElementsAre("MainMenu.HideInstantly", "MainGame.ShowInstantly"));
  EXPECT_EQ(log.Count("<color=green>New state: Game</color>"), 2);
}

struct ScreenCase {
  const char* name;
  GameState state;
  std::vector<std::string> calls;
  const char* activated;  // null when nothing is activated
  // Gives GoogleTest the case's name to print in failures in place of the struct's raw bytes.
  friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenOfStateTest : public GameManagerTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenOfStateTest, EachStateShowsItsScreen) {
  LoadShell();
  Step(1);
  screenCalls.clear();
  // Starts from MainMenu in each case. Victory and Defeat still hide MainGame, which was never
  // shown here, so the calls follow from the new state and not from the one being left.
  manager->ChangeState(GetParam().state);
  EXPECT_EQ(screenCalls, GetParam().calls);
  // Cases without a screen rely on the exact call list above; activation is not checked for them.
  if (GetParam().activated) {
    EXPECT_TRUE(Active(GetParam().activated));
  }
  EXPECT_EQ(log.Count("<color=green>New state: " + std::string(GetParam().name) + "</color>"), 1);
}

// The first two states touch no screen. SettingsMenu hides the main menu and shows none of the
// controller's four screens. The names double as the text expected in the log line and as test
// name suffixes, so they must match the enumerators and stay unique.
const ScreenCase kScreens[] = {
    {"None", GameState::None, {}, nullptr},
    {"LoadingMainMenu", GameState::LoadingMainMenu, {}, nullptr},
    {"SettingsMenu", GameState::SettingsMenu, {"MainMenu.HideInstantly"}, nullptr},
    {"Victory", GameState::Victory, {"MainGame.HideInstantly", "Victory.Show"}, "Victory"},
    {"Defeat", GameState::Defeat, {"MainGame.HideInstantly", "Defeat.Show"}, "Defeat"},
};
INSTANTIATE_TEST_SUITE_P(States, ScreenOfStateTest, ::testing::ValuesIn(kScreens),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GameManagerTest, AStateOutsideTheEnumerationFailsAfterTheFirstEventAndTheAssignment) {
  LoadShell();
  Step(1);
  std::vector<int> before, after;
  // Declared after the vectors it writes to, as is the next one, so both subscriptions are
  // destroyed before the vectors.
  Subscription listener1 =
      GameManager::OnBeforeStateChanged().Add([&](GameState s) { before.push_back(static_cast<int>(s)); });
  Subscription listener2 =
      GameManager::OnAfterStateChanged().Add([&](GameState s) { after.push_back(static_cast<int>(s)); });
  screenCalls.clear();
  log.Clear();
  try {
    // Expected course: listeners before the change get 9, the state becomes 9, then the exception
    // leaves ChangeState. The later event, the screens and the log line are never reached, and the
    // state is not rolled back.
    manager->ChangeState(static_cast<GameState>(9));
    // Reached only when nothing was thrown; without it a silent return would pass this block.
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("newState"));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("9"));
  }
  EXPECT_THAT(before, ElementsAre(9));
  EXPECT_THAT(after, IsEmpty());
  EXPECT_EQ(static_cast<int>(manager->State()), 9);
  EXPECT_THAT(screenCalls, IsEmpty());
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(GameManagerTest, ScreenControllerRefusesAStateOutsideTheEnumerationAndFollowsOnlyWhileEnabled) {
  LoadShell();
  Step(1);
  auto* controller = scene().Find("UI")->GetComponent<UI::UIController>();
  // Called directly, without the manager, to show that the controller checks the range itself. -1
  // covers the lower side, as 9 covers the upper one in the test above.
  EXPECT_THROW(controller->OnGameStateChange(static_cast<GameState>(-1)), std::out_of_range);
  screenCalls.clear();
  controller->setEnabled(false);
  manager->ChangeState(GameState::Game);
  EXPECT_THAT(screenCalls, IsEmpty());
  // After this the state is Game although the screens were never switched; they change with the
  // next state change.
  controller->setEnabled(true);
  EXPECT_THAT(screenCalls, IsEmpty()) << "does not catch up on the current state";
}

TEST_F(GameManagerTest, EventsRunBeforeAndAfterTheAssignmentInOrder) {
  LoadShell();
  std::vector<std::string> seen;
  // Reads the manager's state from inside the handler: the first event must still see the old
  // state and the second the new one. Both are subscribed before the step, because loading alone
  // leaves the state at None.
  Subscription listener3 = GameManager::OnBeforeStateChanged().Add(
      [&](GameState s) { seen.push_back("before " + ToString(s) + " in " + ToString(manager->State())); });
  Subscription listener4 = GameManager::OnAfterStateChanged().Add(
      [&](GameState s) { seen.push_back("after " + ToString(s) + " in " + ToString(manager->State())); });
  Step(1);
  EXPECT_THAT(seen, ElementsAre("before MainMenu in None", "after MainMenu in MainMenu"));
}

struct FirstPlayCase {
  const char* name;
  bool analytics;        // the scene holds the analytics component
  bool storedFirstPlay;  // "IS_FIRST_PLAY" is in the store already
  int reports;           // "change_village_to" events expected
  int warnings;          // warnings about the missing component expected
  friend void PrintTo(const FirstPlayCase& c, std::ostream* os) { *os << c.name; }
};

class FirstPlayTest : public GameManagerTest, public ::testing::WithParamInterface<FirstPlayCase> {
 protected:
  void SetUp() override {
    GameManagerTest::SetUp();
    recorder = std::make_shared<AnalyticsRecorder>();
    // One recorder fills both roles, app events and attribution events, so a test can compare what
    // each side received. It is installed before a test loads the shell.
    AnalyticsServices::Use(recorder, recorder);
  }
  std::shared_ptr<AnalyticsRecorder> recorder;
};

TEST_P(FirstPlayTest, VillageZeroIsReportedOnlyOnTheFirstPlayAndOnlyWithAnAnalyticsComponent) {
  const FirstPlayCase& c = GetParam();
  // The flag and the component are both in place before the shell loads, so the manager finds them
  // when it starts.
  if (c.storedFirstPlay) PrefsStore::SetInt(Constants::IS_FIRST_PLAY, 1);
  if (c.analytics) Make("Analytics")->AddComponent<Ads::CustomAnalytics>();
  LoadShell();
  Step(1);
  // Stops the test on a wrong count, which keeps the [0] lookups below in range.
  ASSERT_EQ(recorder->appEvents().size(), static_cast<size_t>(c.reports));
  if (c.reports > 0) {
    EXPECT_EQ(recorder->appEvents()[0].name, "change_village_to");
    // The same village number goes out in two forms: the integer 0 to the app events and the text
    // "0" to the attribution events.
    EXPECT_EQ(recorder->appEvents()[0].parameters, (AnalyticsParams{{"village_number", int64_t{0}}}));
    EXPECT_EQ(recorder->attributionEvents()[0].parameters, (AttributionParams{{"village_number", "0"}}));
  }
  EXPECT_EQ(log.Count("No analytics component in the scene: the first play's village 0 is not reported"), c.warnings);
  EXPECT_EQ(manager->State(), GameState::MainMenu) << "the start goes on either way";
}

// The missing component is worth a warning only when there is something to report: the last row
// lacks it too, yet expects none because the flag is already stored.
const FirstPlayCase kFirstPlays[] = {
    {"FirstPlayWithAnalytics", true, false, 1, 0},
    {"FirstPlayWithoutAnalytics", false, false, 0, 1},
    {"ReturningPlayer", true, true, 0, 0},
    {"ReturningPlayerWithoutAnalytics", false, true, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Starts, FirstPlayTest, ::testing::ValuesIn(kFirstPlays),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace Pelmora::Managers
