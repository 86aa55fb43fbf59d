// Scripted sessions of the default village, as `pelmora script` plays them.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "app/game_content.h"
#include "app/game_session.h"
#include "app/script.h"
#include "core/constants.h"
#include "core/savable_value.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"

namespace Pelmora::App {
namespace {

using nlohmann::json;

// The first minutes of a new game: the loading scene, the menu, the first dragon and its
// payments, the first dragon bought.
const char* const kFirstMinutes =
    "dump\n"
    "wait 3s\n"
    "dump\n"
    "click play\n"
    "tap boost 4 every 0.1s\n"
    "wait 40s\n"
    "dump\n"
    "wait 150s\n"
    "click add-dragon\n"
    "wait 1f\n"
    "dump\n";

std::string Play(const char* script, uint64_t seed) {
  Platform::LogCapture log;
  GameSession session(GameScenes(std::nullopt), seed);
  std::ostringstream out, notes;
  RunScript(ParseScript(script, "first.txt"), "first.txt", session, out, notes);
  EXPECT_EQ(notes.str(), "");
  return out.str();
}

std::vector<json> Lines(const std::string& dumps) {
  std::vector<json> all;
  std::istringstream in(dumps);
  for (std::string line; std::getline(in, line);) all.push_back(json::parse(line));
  return all;
}

TEST(VillageSession, TheFirstMinutesOfANewGame) {
  std::string dumps = Play(kFirstMinutes, 1);
  std::vector<json> d = Lines(dumps);
  ASSERT_EQ(d.size(), 4u);

  // The loading scene comes first.
  EXPECT_EQ(d[0]["frame"], 0);
  EXPECT_TRUE(d[0]["dragons"].empty());
  d.erase(d.begin());

  // The village is up and waits on the main menu with the first dragon given.
  EXPECT_EQ(d[0]["gameState"], "MainMenu");
  ASSERT_EQ(d[0]["dragons"].size(), 1u);
  EXPECT_EQ(d[0]["dragons"][0]["level"], 1);
  EXPECT_LT(d[0]["money"].get<double>(), 10);  // the dragon pays from the start, menu or not
  EXPECT_EQ(d[0]["buttons"]["add-dragon"]["state"], "inactive");
  EXPECT_GE(d[0]["fire"].size(), 4u);

  // Playing: the dragon flies and pays.
  EXPECT_EQ(d[1]["gameState"], "Game");
  EXPECT_GT(d[1]["money"].get<double>(), 0);
  EXPECT_GT(d[1]["dragons"][0]["distance"].get<double>(), d[0]["dragons"][0]["distance"].get<double>());
  EXPECT_GT(d[1]["farmers"]["standing"].get<int>() + d[1]["farmers"]["running"].get<int>(), 0);

  // The first purchase: a second dragon, paid for.
  ASSERT_EQ(d[2]["dragons"].size(), 2u);
  EXPECT_EQ(d[2]["levels"]["truckSpawn"], 1);
  EXPECT_EQ(d[2]["buttons"]["add-dragon"]["levelText"], "level 2");

  // The same seed plays the same game, byte for byte.
  EXPECT_EQ(Play(kFirstMinutes, 1), dumps);
}

// Every village of the level table has the welcome-back panel: the time away is shown in the
// village the player left, and Collect pays it there.
class VillageAway : public ::testing::TestWithParam<int> {};

TEST_P(VillageAway, AwayMovesTheClockAndTheWelcomeBackPanelPaysOnCollect) {
  const int village = GetParam();
  Platform::LogCapture log;
  auto store = std::make_unique<Platform::MemoryPrefs>();
  if (village > 0) {
    // As after `village` wins and as many "Next village" clicks.
    store->SetString(Constants::LEVEL, HCPelmoraCore::EncodeSavedValue(static_cast<int32_t>(village)));
    store->SetInt("VILLAGES_WON", village);
  }
  GameSession session(GameScenes(std::nullopt), SessionOptions{1, std::move(store), {}, {}});
  std::ostringstream out, notes;
  RunScript(ParseScript("wait 4s\n"
                        "click play\n"
                        "wait 20s\n"
                        "dump\n"
                        "away 2h\n"
                        "wait 1f\n"
                        "dump\n"
                        "click collect\n"
                        "dump\n",
                        "away.txt"),
            "away.txt", session, out, notes);
  EXPECT_EQ(notes.str(), "") << "every click was taken";
  std::vector<json> d = Lines(out.str());
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["village"]["index"], village);
  EXPECT_EQ(d[0]["offline"], json({{"seconds", 0.0}, {"amount", 0.0}, {"claimed", false}}));
  EXPECT_NEAR(d[1]["offline"]["seconds"].get<double>(), 7200, 1);
  const double amount = d[1]["offline"]["amount"];
  EXPECT_GT(amount, 1000) << "a tier-1 dragon for two hours";
  EXPECT_FALSE(d[1]["offline"]["claimed"]);
  EXPECT_DOUBLE_EQ(d[2]["money"].get<double>(), d[1]["money"].get<double>() + amount);
  EXPECT_TRUE(d[2]["offline"]["claimed"]);
  EXPECT_EQ(d[2]["analytics"].back()["name"], "offline_earnings_claimed");
}

INSTANTIATE_TEST_SUITE_P(EveryVillage, VillageAway, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return "Village" + std::to_string(p.param + 1);
                         });

// Runs `script` and returns its dumps; its notes go to `notes`.
std::vector<json> PlayWithNotes(const std::string& script, std::string& notes) {
  Platform::LogCapture log;
  GameSession session(GameScenes(std::nullopt), 1);
  std::ostringstream out, told;
  RunScript(ParseScript(script, "s.txt"), "s.txt", session, out, told);
  notes = told.str();
  return Lines(out.str());
}

// In the main menu the HUD is hidden and takes no click: a script's clicks and taps (the keys of
// the terminal and the window go the same way) are notes and buy nothing, whatever the money.
TEST(VillageSession, TheHiddenHudInTheMainMenuTakesNoPurchaseAndNoTap) {
  std::string notes;
  std::vector<json> d = PlayWithNotes(
      "wait 3s\nmoney 1000000000\nclick add-dragon\nclick income\nclick arena\nclick merge\ntap boost\ndump\n", notes);
  EXPECT_EQ(notes,
            "s.txt:3: note: the add-dragon button did not take the click\n"
            "s.txt:4: note: the income button did not take the click\n"
            "s.txt:5: note: the arena button did not take the click\n"
            "s.txt:6: note: the merge button did not take the click\n"
            "s.txt:7: note: the boost button took 0 of 1 taps\n");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]["gameState"], "MainMenu");
  EXPECT_EQ(d[0]["levels"], json({{"truckSpawn", 0},
                                  {"income", 0},
                                  {"arena", 0},
                                  {"mergeTier1", 0},
                                  {"mergeTier2", 0},
                                  {"mergeTier3", 0},
                                  {"mergeTier4", 0}}));
  EXPECT_EQ(d[0]["dragons"].size(), 1u);
  EXPECT_EQ(d[0]["money"], 1e9);
  for (const char* b : {"add-dragon", "income", "arena"}) EXPECT_EQ(d[0]["buttons"][b]["state"], "inactive") << b;
}

// A click on the play button at any frame of the start, before the village exists, while it is
// built and before its menu is wired: it waits for the button, says so, and plays.
TEST(VillageSession, PlayClickedAtAnyFrameOfTheStartPlays) {
  for (int frames : {0, 1, 60, 90, 91, 92, 93, 180}) {
    std::string notes;
    std::vector<json> d = PlayWithNotes("wait " + std::to_string(frames) + "f\nclick play\nwait 1f\ndump\n", notes);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["gameState"], "Game") << "clicked after " << frames << " frames; " << notes;
    EXPECT_TRUE(notes.empty() || notes.starts_with("s.txt:2: note: waited ")) << notes;
  }
}

// The announcements as a player sees them through the first merge and the first boost: the
// merge banner comes with the purchase and goes as the merged dragon arrives; the first play's
// tap prompt shows until the first boost.
TEST(VillageSession, TheMergeAnnouncementComesAndGoesAndTheTapPromptGivesWayToTheBoost) {
  std::vector<json> d =
      Lines(Play("wait 3s\n"
                 "click play\n"
                 "wait 1s\n"
                 "money 1000\n"
                 "click add-dragon\n"
                 "click add-dragon\n"
                 "wait 1f\n"
                 "dump\n"
                 "click merge\n"
                 "wait 1f\n"
                 "dump\n"
                 "wait 2s\n"
                 "dump\n"
                 "wait 1s\n"
                 "dump\n"
                 "tap boost 3 every 0.1s\n"
                 "dump\n",
                 1));
  ASSERT_EQ(d.size(), 5u);
  const json& before = d[0]["announcements"];
  EXPECT_EQ(before["merge"]["shown"], false);
  EXPECT_EQ(before["merge"]["state"], "");
  EXPECT_EQ(before["tapPrompt"]["shown"], true) << "the first play invites a tap";
  EXPECT_EQ(before["tapPrompt"]["state"], "TapToBoost");

  for (const json* during : {&d[1], &d[2]}) {
    const json& merge = (*during)["announcements"]["merge"];
    EXPECT_EQ(merge["shown"], true) << (*during)["time"];
    EXPECT_EQ(merge["state"], "MergeTextAnimation");
    EXPECT_EQ(merge["playing"], true);
    EXPECT_EQ(merge["level"], "Level 2");
  }
  const json& after = d[3]["announcements"]["merge"];
  EXPECT_EQ(after["shown"], false) << "gone once the merge is done";
  EXPECT_EQ(after["playing"], false);
  ASSERT_EQ(d[3]["dragons"].size(), 1u);
  EXPECT_EQ(d[3]["dragons"][0]["level"], 2);

  EXPECT_EQ(d[4]["boost"], "on");
  EXPECT_EQ(d[4]["announcements"]["tapPrompt"]["shown"], false) << "a boost puts the prompt to rest";
  EXPECT_EQ(d[4]["announcements"]["tapPrompt"]["state"], "Idle");
}

}  // namespace
}  // namespace Pelmora::App
