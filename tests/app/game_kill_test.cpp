// Whole games killed with SIGKILL at random moments: a child plays the village on an SQLite save
// (the bot buying whatever is lit, as fast as it can), the parent kills it, checks that the save
// is consistent, and starts the next child on the same save. Consistent means: the money plus
// every price the levels paid is the money granted; the dragons of each tier are what the
// first-play dragon, the dragons bought and the merges done leave, a merge saved as in flight
// included. Incomes are 0 in this village so that the money granted is known. Set
// PELMORA_GAME_KILLS for more rounds than the suite's few (tools/game_kill.sh).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "app/bot.h"
#include "app/game_content.h"
#include "app/game_session.h"
#include "content/balance_loader.h"
#include "content/embedded_data.h"
#include "core/constants.h"
#include "economy/game_balance_manager.h"
#include "economy/upgrade_keys.h"
#include "platform/log/log.h"
#include "platform/prefs/sqlite_prefs.h"
#include "support/child_process.h"
#include "support/data_dir.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

namespace fs = std::filesystem;
namespace C = Constants;
using Tiers = GameBalanceManager::Tiers;

constexpr double kGrant = 1e12;
constexpr const char* kGrantKey = "KILL_TEST_GRANTED";

// The default data with every income 0.
std::string ZeroIncomeBalance() {
  nlohmann::json balance = nlohmann::json::parse(Content::EmbeddedFile("data/balance.json"));
  for (auto& [key, value] : balance.items()) {
    if (key.find("Income") != std::string::npos) value = 0;
  }
  return balance.dump();
}

// Plays on `file` until killed: the money granted once (with its mark, in one commit), then the
// bot at every frame.
[[noreturn]] void PlayForever(const std::string& dataDir, const fs::path& file, uint64_t seed) {
  Platform::LogCapture quiet;  // "Spawn" and the rest stay out of the test's output
  App::GameSession session(App::GameScenes(fs::path(dataDir)),
                           App::SessionOptions{.seed = seed, .store = std::make_unique<Platform::SqlitePrefs>(file)});
  App::Bot bot(App::BotKind::Greedy);
  for (;;) {
    session.Step(1);
    if (session.GameState() == "Game" && !Platform::PrefsStore::HasKey(kGrantKey)) {
      Platform::PrefsStore::Batch grant;
      Platform::PrefsStore::SetInt(kGrantKey, 1);
      session.SetMoney(session.Money() + kGrant);
    }
    bot.Act(session);
  }
}

class GameKillTest : public EngineTest {
 protected:
  // What the levels paid: every price from level 0 up to the level reached.
  double Paid(const Platform::PrefsBackend& save) {
    Platform::LogCapture quiet;  // the table is set after the manager woke
    GameBalanceManager* b = Make("Balance")->AddComponent<GameBalanceManager>();
    b->balanceData = &table;
    double paid = 0;
    for (int32_t l = 0; l < save.GetInt(C::TRUCK_SPAWN_LEVEL, 0); ++l)
      b->setTruckSpawnedLevel(l), paid += b->GetTruckSpawnGradeCost();
    for (int32_t l = 0; l < save.GetInt(C::INCOME_LEVEL, 0); ++l) b->setIncomeLevel(l), paid += b->IncomeGradeCost();
    for (int32_t l = 0; l < save.GetInt(C::ARENA_LEVEL, 0); ++l) b->setArenaLevel(l), paid += b->ArenaGradeCost();
    const char* mergeKeys[] = {C::TIER_01_MERGE_LEVEL, C::TIER_02_MERGE_LEVEL, C::TIER_03_MERGE_LEVEL,
                               C::TIER_04_MERGE_LEVEL};
    for (int t = 0; t < 4; ++t) {
      for (int32_t l = 0; l < save.GetInt(mergeKeys[t], 0); ++l) {
        switch (t) {
          case 0: b->setTier01MergeCostLevel(l); break;
          case 1: b->setTier02MergeCostLevel(l); break;
          case 2: b->setTier03MergeCostLevel(l); break;
          default: b->setTier04MergeCostLevel(l); break;
        }
        paid += b->MergeCost(static_cast<Tiers>(t));
      }
    }
    return paid;
  }

  // The faults of the save at `file`, empty when it is consistent.
  std::string Check(const fs::path& file) {
    Platform::SqlitePrefs save(file);
    std::string faults;
    const double money = std::strtod(save.GetString(C::CURRENCY, "0").c_str(), nullptr);
    // The grant belongs to the first village: once the bot has won it and moved on, the next
    // village starts anew on a balance table of its own, whose incomes this test does not zero,
    // so only its dragons are checked.
    const bool movedOn = save.GetInt("VILLAGES_WON", 0) > 0 && save.GetInt("VILLAGE_WON", 0) == 0;
    const double granted = save.HasKey(kGrantKey) ? kGrant : 0;
    const double paid = Paid(save);
    if (!movedOn && money + paid != granted) {
      faults += "money " + std::to_string(money) + " + paid " + std::to_string(paid) + " != granted " +
                std::to_string(granted) + "; ";
    }
    // Dragons per tier from the levels: the first play's, those bought, and the merges.
    int32_t expected[C::TIER_COUNT + 1] = {};
    const int32_t merges[] = {0, save.GetInt(C::TIER_01_MERGE_LEVEL, 0), save.GetInt(C::TIER_02_MERGE_LEVEL, 0),
                              save.GetInt(C::TIER_03_MERGE_LEVEL, 0), save.GetInt(C::TIER_04_MERGE_LEVEL, 0)};
    if (save.HasKey(C::IS_FIRST_PLAY)) expected[1] = 1 + save.GetInt(C::TRUCK_SPAWN_LEVEL, 0);
    for (int t = 1; t <= 4; ++t) {
      expected[t] -= C::MERGE_COUNT * merges[t];
      expected[t + 1] += merges[t];
    }
    // A merge in flight is paid and counted in its level; the save still owes its merged dragon
    // (and holds its three dragons until they left).
    const int32_t flying = save.GetInt(C::PENDING_MERGE_LEVEL, 0);
    if (flying >= 1 && flying < C::TIER_COUNT) {
      if (save.GetInt(C::PENDING_MERGE_REMOVED, 0) == 0) expected[flying] += C::MERGE_COUNT;
      expected[flying + 1] -= 1;
    }
    for (int t = 1; t <= C::TIER_COUNT; ++t) {
      const int32_t stored = save.GetInt(C::TrucksWithLevelCountKey(t), 0);
      if (stored != expected[t]) {
        faults += "tier " + std::to_string(t) + ": " + std::to_string(stored) + " dragons saved, the levels make " +
                  std::to_string(expected[t]) + "; ";
      }
    }
    if (!faults.empty()) {
      faults += "levels: dragons " + std::to_string(save.GetInt(C::TRUCK_SPAWN_LEVEL, 0)) + ", merges";
      for (int t = 1; t <= 4; ++t) {
        faults += ' ';
        faults += std::to_string(merges[t]);
      }
      faults +=
          ", in flight " + std::to_string(flying) + "/" + std::to_string(save.GetInt(C::PENDING_MERGE_REMOVED, 0));
    }
    return faults;
  }

  GameBalanceData table;
};

TEST_F(GameKillTest, AKilledGameLeavesAConsistentSave) {
  const char* env = std::getenv("PELMORA_GAME_KILLS");
  const int kills = env ? std::atoi(env) : 6;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // From before the village is up to a few seconds of buying.
  std::uniform_int_distribution<int> delayMillis(0, 1500);

  DataDir data;
  for (std::string_view name : Content::EmbeddedFileNames()) {
    std::string relative(name.substr(std::string_view("data/").size()));
    data.Write(relative, std::string(Content::EmbeddedFile(name)));
  }
  const std::string balance = ZeroIncomeBalance();
  data.Write("balance.json", balance);
  table = Content::LoadGameBalanceData(balance, "balance.json");

  fs::path dir = fs::temp_directory_path() / ("pelmora-game-kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path file = dir / "prefs.db";
  for (int round = 0; round < kills; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) RunAsChild(-1, [&](int) -> int { PlayForever(data.path(), file, seed + round); });
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMillis(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the game stopped by itself, code "
                                     << WEXITSTATUS(status);
    const std::string faults = Check(file);
    ASSERT_EQ(faults, "") << "round " << round;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace Pelmora::Testing
