// The settings, the statistics and the first-time hints of the default village, played as
// scripts on a save that outlives each session (a restart is a second session on it).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "app/game_content.h"
#include "app/game_session.h"
#include "app/script.h"
#include "economy/game_statistics.h"
#include "platform/log/log.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/ui/screen.h"
#include "shell/first_time_hints.h"
#include "shell/game_settings.h"
#include "shell/settings_menu_ui.h"
#include "support/temp_dir.h"

namespace Pelmora::Managers {
namespace {

using App::GameSession;
using App::SessionOptions;
using nlohmann::json;

// Plays text scripts against a real SQLite save and checks the JSON that their dump lines print.
// Play opens a session on prefs.db in the test's temporary folder, runs the script and closes the
// session when it returns, so a second Play in the same test is a restart on the same save.
// Between sessions the tests open the file themselves, to read stored integers or to plant a
// broken text. Overrides passed to Play count for that one session. Tests that need the menu or
// the hints as objects drive a GameSession directly.
class VillageSave : public ::testing::Test {
 protected:
  // Plays `script` in a session on the save; the dumps, one per "dump" line.
  std::vector<json> Play(const std::string& script, SettingsOverrides overrides = {}, std::string* notes = nullptr) {
    // Local to the function, so the session and its hold on the save file end before StoredInt or
    // another Play opens the file.
    GameSession session(
        App::GameScenes(std::nullopt),
        SessionOptions{7, std::make_unique<Platform::SqlitePrefs>(dir / "prefs.db"), {}, {}, overrides});
    std::ostringstream out, note;
    App::RunScript(App::ParseScript(script, "t.txt"), "t.txt", session, out, note);
    if (notes) *notes = note.str();
    // Taken while the session still exists, after the whole script has run, so it shows the scale
    // in force at the end.
    lastHudScale = Platform::Screen::preferences().hudScale;
    std::vector<json> dumps;
    std::istringstream in(out.str());
    // Each output line has to be one complete JSON value; any other line makes parse throw and
    // fails the test.
    for (std::string line; std::getline(in, line);) dumps.push_back(json::parse(line));
    return dumps;
  }
  // A stored value, read from the save file between sessions.
  std::optional<int32_t> StoredInt(const std::string& key) {
    Platform::SqlitePrefs prefs(dir / "prefs.db");
    // Tells a key that was never written apart from a stored value, which the override test
    // depends on.
    if (!prefs.HasKey(key)) return std::nullopt;
    return prefs.GetInt(key, -1);
  }

  Platform::LogCapture log;
  Testing::TempDir dir;
  float lastHudScale = 0;
};

struct SettingCase {
  const char* name;
  const char* line;   // the script's change
  const char* field;  // in the dump's settings
  json value;         // shown after the change and after a restart
  const char* key;    // the store's key
  int32_t stored;
};

class SettingSaved : public VillageSave, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingSaved, SavedAtOnceAndReadAtTheNextStart) {
  const SettingCase& c = GetParam();
  // One dump before the change and one right after it, with no wait between, so the new value must
  // show at once.
  std::vector<json> first = Play(std::string("wait 3s\ndump\n") + c.line + "\ndump\n");
  ASSERT_EQ(first.size(), 2u);
  // Guards the case itself: if the default equalled the new value, a setting that ignored the
  // change would pass.
  EXPECT_NE(first[0]["settings"][c.field], c.value) << "the default differs";
  EXPECT_EQ(first[1]["settings"][c.field], c.value);
  // Skipped for a row with an empty key; the restart below still shows that its value was saved.
  if (*c.key) {
    EXPECT_EQ(StoredInt(c.key), c.stored);
  }
  // This script changes nothing, so the value can come only from the save.
  std::vector<json> again = Play("wait 3s\ndump\n");
  EXPECT_EQ(again[0]["settings"][c.field], c.value);
}

// The stored form differs by setting: engineering notation is kept as the integer 2, the HUD scale
// as its percentage, 125, and a switch that is on as 1.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingSaved,
    ::testing::Values(
        SettingCase{"notation", "setting notation engineering", "notation", "engineering", kNotationKey, 2},
        SettingCase{"hud_scale", "setting hud-scale 125", "hudScale", 125, kHudScaleKey, 125},
        SettingCase{"high_contrast", "setting high-contrast on", "highContrast", true, kHighContrastKey, 1},
        SettingCase{"reduced_motion", "setting reduced-motion on", "reducedMotion", true, kReducedMotionKey, 1},
        // The sound manager's own saved switch (a saved value, not an integer).
        SettingCase{"sound", "setting sound off", "sound", false, "", 0},
        SettingCase{"music", "setting music off", "music", false, "", 0}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(VillageSave, NotationReachesEveryMoneyTextAndTheScreenGetsTheRest) {
  SettingsOverrides run;
  run.notation = HCPelmoraCore::NumberNotation::Scientific;
  run.hudScale = 150;
  std::vector<json> d =
      Play("wait 3s\nclick play\nmoney 45678\nwait 1f\ndump\nsetting notation short\nwait 1f\ndump\n", run);
  ASSERT_EQ(d.size(), 2u);
  // 45678 is 4.5678 x 10^4, shown as 4.57e4; after the switch to short notation it is 45.678
  // thousand, shown as 45.7K.
  EXPECT_EQ(d[0]["moneyText"], "4.57e4");
  EXPECT_EQ(d[0]["settings"]["hudScale"], 150);
  EXPECT_EQ(d[1]["moneyText"], "45.7K") << "the player's change ends the run's override of it";
  // 150 percent reaches the screen as the factor 1.5. It is read after the notation change, so
  // that change ended the override of the notation alone.
  EXPECT_FLOAT_EQ(lastHudScale, 1.5f);
}

TEST_F(VillageSave, RunOverridesLeaveTheSavedSettingsAlone) {
  // Puts a player's own choice into the save first, so the overrides below have something they
  // could wrongly replace.
  Play("wait 3s\nsetting notation engineering\n");
  SettingsOverrides run;
  run.notation = HCPelmoraCore::NumberNotation::Scientific;
  run.hudScale = 80;
  run.highContrast = true;
  run.reducedMotion = true;
  std::vector<json> d = Play("wait 3s\ndump\n", run);
  // Compares the whole object, so a setting added to the dump has to be added here too. The
  // doubled parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(d[0]["settings"], (json{{"sound", true},
                                    {"music", true},
                                    {"notation", "scientific"},
                                    {"hudScale", 80},
                                    {"highContrast", true},
                                    {"reducedMotion", true},
                                    {"screen", false}}));
  // Still engineering, as saved before, although the session ran in scientific; the overridden
  // scale and contrast left no key behind at all.
  EXPECT_EQ(StoredInt(kNotationKey), 2);
  EXPECT_EQ(StoredInt(kHudScaleKey), std::nullopt);
  EXPECT_EQ(StoredInt(kHighContrastKey), std::nullopt);
  d = Play("wait 3s\ndump\n");
  EXPECT_EQ(d[0]["settings"]["notation"], "engineering");
  EXPECT_EQ(d[0]["settings"]["highContrast"], false);
}

TEST_F(VillageSave, TheSettingsScreenComesAndGoesWithItsStateAndReturnsWhereItWasOpened) {
  std::vector<json> d = Play(
      "wait 3s\nclick settings\ndump\nclick play\n"  // the menu's gear; play is under the screen
      "dump\n");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["gameState"], "SettingsMenu");
  EXPECT_TRUE(d[0]["settings"]["screen"]);
  bool reported = false;
  // Searches the whole list, since other events may be recorded before or after this one.
  for (const json& e : d[0]["analytics"]) reported |= e["name"] == "settings_tap";
  EXPECT_TRUE(reported);
  // A separate session without the save file, driven by calls because the checks need the menu
  // object itself.
  GameSession session(App::GameScenes(std::nullopt), 7);
  session.Step(180);
  SettingsMenuUI* menu = session.SettingsMenu();
  ASSERT_NE(menu, nullptr);
  // The order matters: the second round starts from the main menu that the first round's Close
  // returned to, and gets into the game by clicking Play.
  for (const char* from : {"MainMenu", "Game"}) {
    SCOPED_TRACE(from);
    if (std::string(from) == "Game") {
      session.Step(30);  // the menu is back and takes clicks once it has faded in
      ASSERT_TRUE(session.Click(App::HudButton::Play));
    }
    session.Step(90);  // the screen shown has faded in
    ASSERT_EQ(session.GameState(), from);
    ASSERT_TRUE(session.Click(App::HudButton::Settings));
    EXPECT_EQ(session.GameState(), "SettingsMenu");
    EXPECT_TRUE(menu->open());
    // Opens a page on top of the menu, so that Close has two things to put away.
    menu->ShowHelp();
    EXPECT_TRUE(menu->pageOpen());
    menu->Close();
    EXPECT_EQ(session.GameState(), from);
    EXPECT_FALSE(menu->open());
    EXPECT_FALSE(menu->pageOpen()) << "a page goes with its screen";
  }
}

TEST_F(VillageSave, StatisticsFollowTheSessionAndOutliveIt) {
  // Money set by the script is neither earned nor spent.
  std::vector<json> d = Play(
      "wait 3s\nclick play\nwait 20s\ndump\n"
      "money 100000\nclick add-dragon\nclick add-dragon\nclick add-dragon\nclick income\nclick merge\n"
      "tap boost 20 every 0.1s\nwait 10s\ndump\n");
  ASSERT_EQ(d.size(), 2u);
  // References into d, valid because d is not assigned again in this test.
  const json& a = d[0]["statistics"];
  const json& b = d[1]["statistics"];
  EXPECT_EQ(a["sessions"], 1);
  EXPECT_GT(a["payments"], 0);
  // Exact equality is meant: nothing has been spent by the first dump, so both numbers must be the
  // same sum.
  EXPECT_EQ(a["moneyEarned"].get<double>(), d[0]["money"].get<double>()) << "a new game's money is all earned";
  EXPECT_EQ(b["dragonsBought"], 3);
  EXPECT_EQ(b["incomeUpgrades"], 1);
  // One merge, counted in the first slot, and it brings the highest tier to 2.
  EXPECT_EQ(b["merges"], (json{1, 0, 0, 0}));
  EXPECT_EQ(b["highestTier"], 2);
  EXPECT_GT(b["boostTime"].get<double>(), 1.0);
  // The script set the money to 100000 after the first dump, so only later earnings count. If 500
  // were earned since and 300 spent, 100200 would remain. Everything in moneySpent falls after the
  // first dump, so it needs no such difference.
  EXPECT_NEAR(
      d[1]["money"].get<double>(),
      100000 + (b["moneyEarned"].get<double>() - a["moneyEarned"].get<double>()) - b["moneySpent"].get<double>(), 1e-6);
  // The script waits 10 seconds between the dumps; 9 leaves some slack.
  EXPECT_GT(b["timePlayed"].get<double>(), a["timePlayed"].get<double>() + 9);
  std::vector<json> again = Play("wait 3s\ndump\n");
  const json& c = again[0]["statistics"];
  EXPECT_EQ(c["sessions"], 2);
  EXPECT_EQ(c["dragonsBought"], 3);
  EXPECT_EQ(c["merges"], b["merges"]);
  EXPECT_EQ(c["firstPlayed"], b["firstPlayed"]);
  // Earnings may grow again before this dump, so they are only required not to shrink.
  EXPECT_GE(c["moneyEarned"].get<double>(), b["moneyEarned"].get<double>());
}

TEST_F(VillageSave, UnreadableStatisticsAreLeftAsTheyAre) {
  {
    // The inner block closes this store before Play opens the same file.
    Platform::SqlitePrefs prefs(dir / "prefs.db");
    prefs.SetString(Economy::kStatisticsKey, "payments=many");
    prefs.Save();
  }
  std::vector<json> d = Play("wait 3s\nclick play\nwait 20s\ndump\n");
  // Unreadable statistics are dumped as null and do not stop the game: money still comes in.
  EXPECT_TRUE(d[0]["statistics"].is_null());
  EXPECT_GT(d[0]["money"].get<double>(), 0);
  bool warned = false;
  for (const std::string& m : log.messages()) warned |= m.find("STATISTICS: payments") != std::string::npos;
  EXPECT_TRUE(warned);
  Platform::SqlitePrefs prefs(dir / "prefs.db");
  // Read after the session has closed, so a write made on the way out would show here as well.
  EXPECT_EQ(prefs.GetString(Economy::kStatisticsKey), "payments=many");
}

TEST_F(VillageSave, EachHintShowsOnceAcrossRestartsAndAllCanGoAtOnce) {
  // The first payment's hint comes with the first coin.
  std::vector<json> d = Play("wait 3s\nclick play\nwait 20s\ndump\n");
  ASSERT_FALSE(d[0]["hints"]["seen"].empty());
  // A copy, not a reference: d is assigned again below, and the first session's list is still
  // needed then.
  json seen = d[0]["hints"]["seen"];
  EXPECT_NE(std::find(seen.begin(), seen.end(), "fire"), seen.end()) << seen;
  d = Play("wait 3s\nclick play\nwait 20s\ndump\n");
  // Hints seen in the first session never come back; the one on screen now is a new one.
  if (!d[0]["hints"]["shown"].is_null()) {
    EXPECT_EQ(std::find(seen.begin(), seen.end(), d[0]["hints"]["shown"]), seen.end());
  }
  {
    // Scoped so that the session is closed, and its save with it, before the next Play starts on
    // the file.
    GameSession session(App::GameScenes(std::nullopt),
                        SessionOptions{7, std::make_unique<Platform::SqlitePrefs>(dir / "prefs.db"), {}, {}});
    session.Step(180);
    session.Hints()->DismissAll();
  }
  // Money and a full minute of play give further hints their chance to appear. After DismissAll
  // every one of the kHintCount hints must count as seen and none may be on screen.
  d = Play("wait 3s\nclick play\nmoney 100000\nwait 60s\ndump\n");
  EXPECT_EQ(d[0]["hints"]["seen"].size(), static_cast<size_t>(kHintCount));
  EXPECT_TRUE(d[0]["hints"]["shown"].is_null());
}

}  // namespace
}  // namespace Pelmora::Managers
