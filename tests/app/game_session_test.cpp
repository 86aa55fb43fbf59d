#include "app/game_session.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/script.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/time/wall_clock.h"
#include "support/test_game.h"
#include "world/dragon.h"

namespace Pelmora::App {
namespace {

using nlohmann::json;

// A session of the test game: two arenas, dragons at 10, 20, 40, income 15 and 30, arena 100.
class GameSessionTest : public ::testing::Test {
 protected:
  void Start(uint64_t seed = 1) {
    session.reset();
    game = std::make_unique<Testing::TestGame>();
    session = std::make_unique<GameSession>([this] { game->Load(1); }, seed);
  }
  void TearDown() override { session.reset(); }
  // Runs `script` in a new session and returns its dumps.
  std::string Play(const std::string& script, uint64_t seed = 1) {
    Start(seed);
    std::ostringstream out, notes;
    RunScript(ParseScript(script, "test.txt"), "test.txt", *session, out, notes);
    lastNotes = notes.str();
    return out.str();
  }
  static std::vector<json> Lines(const std::string& dumps) {
    std::vector<json> all;
    std::istringstream in(dumps);
    for (std::string line; std::getline(in, line);) all.push_back(json::parse(line));
    return all;
  }

  Platform::LogCapture log;  // the game's diagnostic lines stay out of the test output
  std::unique_ptr<Testing::TestGame> game;
  std::unique_ptr<GameSession> session;
  std::string lastNotes;
};

TEST_F(GameSessionTest, AScriptPlaysTheFirstMinutesOfANewGame) {
  std::vector<json> dumps =
      Lines(Play("dump\n"
                 "wait 1f\n"
                 "dump\n"
                 "wait 60s\n"
                 "dump\n"
                 "wait 240s\n"
                 "click add-dragon\n"
                 "wait 0.5s\n"
                 "dump\n"));
  ASSERT_EQ(dumps.size(), 4u);

  // Before the first frame nothing has started.
  EXPECT_EQ(dumps[0]["frame"], 0);
  EXPECT_TRUE(dumps[0]["dragons"].empty());

  // The first frame: the first dragon of a new game, the buttons priced and dark.
  const json& start = dumps[1];
  EXPECT_EQ(start["frame"], 1);
  ASSERT_EQ(start["dragons"].size(), 1u);
  EXPECT_EQ(start["dragons"][0]["level"], 1);
  EXPECT_EQ(start["dragons"][0]["arena"], 0);
  EXPECT_EQ(start["money"], 0.0);
  EXPECT_EQ(start["moneyText"], "0");
  EXPECT_EQ(start["buttons"]["add-dragon"],
            json({{"state", "inactive"}, {"levelText", "level 1"}, {"costText", "10"}}));
  EXPECT_EQ(start["buttons"]["merge"]["state"], "no-pair");
  EXPECT_EQ(start["farmers"]["standing"].get<int>() + start["farmers"]["running"].get<int>() +
                start["farmers"]["hidden"].get<int>(),
            2);
  EXPECT_EQ(start["speedFactor"], 1.0);
  EXPECT_EQ(start["boost"], "off");
  EXPECT_EQ(start["cameraView"], -1);  // no view reached yet

  // A minute later the dragon has paid and the first village burns.
  const json& minute = dumps[2];
  EXPECT_EQ(minute["frame"], 3601);
  EXPECT_NEAR(minute["time"].get<double>(), 3601.0 / 60, 1e-3);
  EXPECT_GT(minute["money"].get<double>(), 0);
  EXPECT_GT(minute["dragons"][0]["distance"].get<double>(), 100);
  EXPECT_GT(minute["fire"][0].get<int>(), 0);
  EXPECT_EQ(minute["fire"][1], 0);

  // Five minutes in, the second dragon was bought.
  const json& bought = dumps[3];
  EXPECT_EQ(bought["dragons"].size(), 2u);
  EXPECT_EQ(bought["levels"]["truckSpawn"], 1);
  EXPECT_EQ(bought["buttons"]["add-dragon"]["levelText"], "level 2");
  EXPECT_EQ(bought["buttons"]["add-dragon"]["costText"], "20");
  EXPECT_TRUE(lastNotes.empty()) << lastNotes;
}

// The progress counts the dragons of the running scenes by tier: not one of a scene not running,
// nor one whose object is being destroyed.
TEST_F(GameSessionTest, ProgressCountsTheDragonsOfTheRunningScenes) {
  Start();
  session->Step(1);
  ASSERT_EQ(session->Progress().dragons[0], 1) << "a new game's first dragon";
  Platform::Scene elsewhere("elsewhere", -1);
  elsewhere.CreateGameObject("Dragon")->AddComponent<Truck::Dragon>()->Level = 1;
  Platform::GameObject* second = Platform::GameObject::Create("Dragon");
  second->AddComponent<Truck::Dragon>()->Level = 2;
  Platform::GameObject* third = Platform::GameObject::Create("Dragon");
  third->AddComponent<Truck::Dragon>()->Level = 2;
  ProgressSample p = session->Progress();
  EXPECT_EQ(p.dragons[0], 1);
  EXPECT_EQ(p.dragons[1], 2);
  Platform::Destroy(second);
  p = session->Progress();
  EXPECT_EQ(p.dragons[1], 1) << "one being destroyed";
  session->Step(1);
  EXPECT_EQ(session->Progress().dragons[1], 1) << "and gone";
}

// A game with a save (the window's and the terminal's) keeps the real date, which the time
// away and the first session's date are taken from; one in memory runs on a fixed date.
TEST(GameSessionClock, AGameWithASaveRunsOnTheSystemClockOneInMemoryOnItsOwn) {
  Platform::LogCapture log;
  for (bool withSave : {true, false}) {
    SCOPED_TRACE(withSave ? "with a save" : "in memory");
    Testing::TestGame game;
    std::unique_ptr<Platform::PrefsBackend> store;
    if (withSave) store = std::make_unique<Platform::MemoryPrefs>();
    GameSession session([&game] { game.Load(1); }, SessionOptions{1, std::move(store), {}, {}, {}});
    session.Step(2);
    const double offSystem = std::fabs(Platform::WallClock::Now() - Platform::WallClock::SystemNow());
    // The fixed date lies far from the machine's; a day tells one clock from the other.
    if (withSave) {
      EXPECT_LT(offSystem, 86400.0);
    } else {
      EXPECT_GT(offSystem, 86400.0);
    }
  }
}

TEST_F(GameSessionTest, TheSameSeedGivesByteIdenticalDumps) {
  const std::string script =
      "wait 30s\n"
      "tap boost 6 every 0.2s\n"
      "dump\n"
      "money 500\n"
      "click add-dragon\n"
      "click add-dragon\n"
      "click income\n"
      "wait 45s\n"
      "dump\n"
      "click arena\n"
      "wait 20s\n"
      "dump\n";
  std::string first = Play(script, 42);
  std::string second = Play(script, 42);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Lines(first).size(), 3u);
}

TEST_F(GameSessionTest, BoostTapsAndPurchasesShowInTheDump) {
  std::vector<json> dumps =
      Lines(Play("wait 1f\n"
                 "tap boost\n"
                 "dump\n"
                 "tap boost 3 every 0.2s\n"
                 "dump\n"
                 "money 1000\n"
                 "click add-dragon\n"
                 "click add-dragon\n"
                 "wait 2s\n"
                 "dump\n"
                 "click merge\n"
                 "wait 3s\n"
                 "dump\n"
                 "click arena\n"
                 "dump\n"));
  ASSERT_EQ(dumps.size(), 5u);
  EXPECT_EQ(dumps[0]["boost"], "armed");
  EXPECT_EQ(dumps[1]["boost"], "on");
  EXPECT_EQ(dumps[1]["speedFactor"], 2.0);

  const json& three = dumps[2];
  EXPECT_EQ(three["dragons"].size(), 3u);
  EXPECT_EQ(three["merge"], json({{"calculated", true}, {"level", 1}, {"merging", false}}));
  EXPECT_EQ(three["buttons"]["merge"]["state"], "active");
  EXPECT_EQ(three["buttons"]["merge"]["costText"], "5");

  const json& merged = dumps[3];
  ASSERT_EQ(merged["dragons"].size(), 1u);
  EXPECT_EQ(merged["dragons"][0]["level"], 2);
  EXPECT_EQ(merged["levels"]["mergeTier1"], 1);

  const json& arena = dumps[4];
  EXPECT_EQ(arena["levels"]["arena"], 1);
  EXPECT_EQ(arena["buttons"]["arena"]["state"], "maxed");
  EXPECT_EQ(arena["boost"], "locked");
  EXPECT_EQ(arena["dragons"][0]["arena"], 1);
  ASSERT_FALSE(arena["analytics"].empty());
  EXPECT_EQ(arena["analytics"].back()["name"], "change_village_to");
  EXPECT_EQ(arena["analytics"].back()["parameters"]["village_number"], 1);
}

TEST_F(GameSessionTest, AClickThatTheButtonDoesNotTakeIsANote) {
  Play("wait 1f\nclick income\nclick play\n");
  EXPECT_EQ(lastNotes,
            "test.txt:2: note: the income button did not take the click\n"
            "test.txt:3: note: the play button did not take the click\n");
}

}  // namespace
}  // namespace Pelmora::App
