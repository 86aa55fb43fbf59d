// Winning a village of the default data in a scripted session: the goal, the victory screen,
// the win written in the transaction of the action that won, and "Next village" to the next
// village of the level table (wrapping after the last) with its lasting income bonus.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/game_content.h"
#include "app/game_session.h"
#include "core/constants.h"
#include "core/savable_value.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/transform.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/ui.h"
#include "support/commit_log.h"

namespace Pelmora::App {
namespace {

using Testing::CommitLog;

struct VictoryCase {
  const char* name;
  int startVillage;     // index in the level table, with as many villages won before
  const char* wonName;  // the village won
  int nextVillage;      // the village "Next village" opens
  const char* nextName;
  double nextIncomeBonus;  // the lasting bonus there
};

class VillageVictory : public ::testing::TestWithParam<VictoryCase> {};

// Plays like a player with money to spare: every arena, then dragons and merges until the
// village is won. False when it is not won within the bound.
bool PlayToVictory(GameSession& session) {
  session.Step(120);
  session.Click(HudButton::Play);
  session.Step(2);
  for (int i = 0; i < 4000 && !session.Village().won; ++i) {
    session.SetMoney(1e15);
    if (!session.Click(HudButton::Arena) && !session.Click(HudButton::Merge)) session.Click(HudButton::AddDragon);
    session.Step(30);
  }
  session.Step(2);
  return session.Village().won;
}

// The village's name on the main menu ("" without one).
std::string MenuVillageName() {
  Platform::Scene* scene = Platform::SceneManager::GetActiveScene();
  Platform::GameObject* plate = scene ? scene->Find("Village Name") : nullptr;
  if (!plate) return "";
  for (const auto& o : scene->objects()) {
    if (o->transform()->parent() != plate->transform()) continue;
    if (auto* label = o->GetComponent<Platform::Text>()) return label->text;
  }
  return "";
}

TEST_P(VillageVictory, TheGoalWinsTheVillageAndNextVillageOpensTheNextOne) {
  const VictoryCase& c = GetParam();
  Platform::LogCapture log;
  std::vector<std::set<std::string>> commits;
  auto store = std::make_unique<CommitLog>(commits);
  if (c.startVillage > 0) {
    store->SetString(Constants::LEVEL, HCPelmoraCore::EncodeSavedValue(static_cast<int32_t>(c.startVillage)));
    store->SetInt("VILLAGES_WON", c.startVillage);
  }
  GameSession session(GameScenes(std::nullopt), SessionOptions{.seed = 1, .store = std::move(store)});
  ASSERT_TRUE(PlayToVictory(session));

  nlohmann::json won = session.Dump();
  EXPECT_EQ(won["gameState"], "Victory");
  EXPECT_EQ(won["village"]["index"], c.startVillage);
  EXPECT_EQ(won["village"]["name"], c.wonName);
  EXPECT_EQ(won["village"]["villagesWon"], c.startVillage + 1);
  EXPECT_EQ(won["levels"]["arena"], 3) << "the goal asks for the last arena";
  int tier5 = 0;
  for (const auto& d : won["dragons"]) tier5 += d["level"] == 5;
  EXPECT_GE(tier5, 1) << "and a tier-5 dragon";
  // The victory screen counts the income level from 1, as the income button does.
  const std::string incomeLevel = won["buttons"]["income"]["levelText"].get<std::string>();
  ASSERT_EQ(incomeLevel.rfind("level ", 0), 0u) << incomeLevel;
  EXPECT_NE(session.Village().statistics.find("Income level: " + incomeLevel.substr(6) + "\n"), std::string::npos)
      << session.Village().statistics;
  EXPECT_EQ(Platform::PrefsStore::GetInt("VILLAGES_WON", 0), c.startVillage + 1);
  EXPECT_EQ(Platform::PrefsStore::GetInt("VILLAGE_" + std::to_string(c.startVillage) + "_WINS", 0), 1);
  EXPECT_EQ(Platform::PrefsStore::GetInt("VILLAGE_WON", 0), 1);

  // The win went into the store with the change that won it: the tier-5 dragon's spawn (its
  // unit counts) or the last arena (its level), never in a commit of its own.
  const std::set<std::string>* winning = nullptr;
  for (const auto& keys : commits) {
    if (keys.count("VILLAGE_WON")) winning = &keys;
  }
  ASSERT_NE(winning, nullptr);
  EXPECT_TRUE(winning->count("TRUCKS_WITH_LEVEL5_COUNT") || winning->count("ARENA_LEVEL"));
  EXPECT_TRUE(winning->count("VILLAGES_WON"));

  const size_t before = commits.size();
  ASSERT_TRUE(session.Click(HudButton::NextVillage));
  ASSERT_GT(commits.size(), before);
  const std::set<std::string> leave = commits[before];
  session.Step(3);
  nlohmann::json next = session.Dump();
  EXPECT_EQ(next["village"]["index"], c.nextVillage);
  EXPECT_EQ(next["village"]["name"], c.nextName);
  EXPECT_EQ(next["village"]["won"], false);
  EXPECT_DOUBLE_EQ(next["village"]["incomeBonus"].get<double>(), c.nextIncomeBonus);
  EXPECT_EQ(next["gameState"], "MainMenu");
  EXPECT_EQ(MenuVillageName(), c.nextName) << "the main menu names the village";
  EXPECT_EQ(next["money"], 0);
  EXPECT_EQ(next["levels"]["arena"], 0);
  EXPECT_EQ(next["levels"]["truckSpawn"], 0);
  ASSERT_EQ(next["dragons"].size(), 1u) << "a new village starts with one dragon";
  EXPECT_EQ(next["dragons"][0]["level"], 1);
  // The level, the reset progress and the won flag left behind went as the click's one commit.
  for (const char* key :
       {"Level", "Total_Level", "VILLAGE_WON", "ARENA_LEVEL", "Currency", "TRUCKS_WITH_LEVEL5_COUNT"}) {
    EXPECT_TRUE(leave.count(key)) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Villages, VillageVictory,
                         ::testing::Values(VictoryCase{"TheFirstOpensTheSecond", 0, "Emberfield", 1, "Ashmoor", 0.25},
                                           VictoryCase{"TheLastWrapsToTheFirst", 3, "Duskhollow", 0, "Emberfield",
                                                       1.0}),
                         [](const ::testing::TestParamInfo<VictoryCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace Pelmora::App
