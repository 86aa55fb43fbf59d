// Earnings while away: how long a player counts as away, what the welcome-back panel shows, and
// the money that Collect adds once, with the new time, whatever ends the game in between.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "app/game_content.h"
#include "hud/offline_earnings.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "platform/prefs/sqlite_prefs.h"
#include "support/child_process.h"
#include "support/default_village.h"
#include "support/temp_dir.h"
#include "world/add_money_point.h"
#include "world/away_income.h"
#include "world/path_course.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using nlohmann::json;

constexpr double kSaved = 1'800'000'000;  // the wall-clock time of the last save in these tests

std::shared_ptr<Content::DataSet> Data() {
  static std::shared_ptr<Content::DataSet> data = Content::LoadDataSet();
  return data;
}

struct ClockCase {
  const char* name;
  const char* stored;  // the stored time of the last save; "" none
  double now;
  double away;  // the time away that earns
  bool noted;   // with a log line saying why it counts as none
};

class AwayTime : public ::testing::TestWithParam<ClockCase> {};

TEST_P(AwayTime, FollowsTheRules) {
  const ClockCase& c = GetParam();
  OfflineRules rules;  // cap 8 h, minimum 60 s
  std::string note;
  EXPECT_EQ(OfflineEarnings::AwaySeconds(c.stored, c.now, rules, note), c.away);
  EXPECT_EQ(!note.empty(), c.noted) << note;
}

const ClockCase kClockCases[] = {
    {"TwoHours", "1800000000.000", kSaved + 7200, 7200, false},
    {"ForwardPastTheCapGivesTheCap", "1800000000", kSaved + 30 * 3600, 8 * 3600, false},
    {"ClockMovedBack", "1800000000", kSaved - 600, 0, true},
    {"SavedInTheFuture", "4000000000", kSaved, 0, true},
    {"Garbage", "yesterday", kSaved, 0, true},
    {"NumberTooLarge", "1e400", kSaved, 0, true},
    {"NotANumber", "nan", kSaved, 0, true},
    {"ExactlyTheMinimumCounts", "1800000000", kSaved + 60, 60, false},
    {"JustUnderTheMinimumIsNothing", "1800000000", kSaved + 59.5, 0, false},
    {"NothingStoredIsAFirstPlay", "", kSaved, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Clock, AwayTime, ::testing::ValuesIn(kClockCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AwayDurationText, ReadsAsAPlayerWouldSayIt) {
  EXPECT_EQ(OfflineEarnings::DurationText(45.9), "45s");
  EXPECT_EQ(OfflineEarnings::DurationText(12 * 60 + 5), "12m 05s");
  EXPECT_EQ(OfflineEarnings::DurationText(2 * 3600 + 5 * 60 + 59), "2h 05m");
}

// A returning player's store: three tier-2 dragons in the first arena, 500 money, saved at kSaved.
std::unique_ptr<PrefsBackend> Returning(PrefsBackend* into = nullptr) {
  std::unique_ptr<PrefsBackend> store = ReturningStore(0, 2, 3, 500);
  PrefsBackend& s = into ? *into : *store;
  if (into) {
    for (const char* key : {"IS_FIRST_PLAY"}) s.SetInt(key, 1);
    s.SetInt("ARENA_LEVEL", 0);
    s.SetInt("TRUCKS_WITH_LEVEL2_COUNT", 3);
    s.SetString("Currency", "500");
  }
  s.SetString(OfflineEarnings::LAST_SAVE_TIME, "1800000000.000");
  return store;
}

OfflineEarnings* Earnings() {
  for (const auto& go : SceneManager::GetActiveScene()->objects()) {
    if (auto* e = go->GetComponent<OfflineEarnings>()) return e;
  }
  return nullptr;
}

class AwaySession : public ::testing::Test {
 protected:
  LogCapture log;
};

TEST_F(AwaySession, TwoHoursAwayShowTheModelsAmountAndCollectAddsItOnce) {
  // Through the loading scene, which brings the analytics.
  App::SessionOptions options;
  options.store = Returning();
  options.wallClock = [] { return kSaved + 7200; };
  auto session = std::make_unique<App::GameSession>(App::GameScenes(std::nullopt), std::move(options));
  for (int f = 0; f < 600 && !(SceneManager::GetActiveScene() && Earnings()); ++f) session->Step(1);
  session->Step(1);  // the village starts
  OfflineEarnings* away = Earnings();
  ASSERT_NE(away, nullptr);
  ASSERT_TRUE(away->panel->activeSelf()) << "the welcome-back panel is up";
  json d = session->Dump();
  EXPECT_EQ(d["offline"]["seconds"], 7200.0);
  EXPECT_FALSE(d["offline"]["claimed"]);
  const double amount = d["offline"]["amount"];
  // Three tier-2 dragons earn 4 a pass; two hours of passes is thousands, not a handful.
  EXPECT_GT(amount, 4 * 1000.0);
  EXPECT_EQ(away->awayText->text, "2h 00m");
  EXPECT_LT(d["money"].get<double>(), 500 + amount / 2) << "nothing is added before Collect (but live passes)";
  EXPECT_EQ(std::stod(PrefsStore::GetString(OfflineEarnings::OFFLINE_PENDING_AMOUNT)), amount)
      << "it waits in the save";

  // The dragons stand where two hours took them: far along their paths.
  for (const auto& dragon : d["dragons"]) EXPECT_GT(dragon["distance"].get<double>(), 2.5 * 7000);

  const double before = session->Money();
  ASSERT_TRUE(session->Click(App::HudButton::Collect));
  EXPECT_DOUBLE_EQ(session->Money(), before + amount);
  EXPECT_FALSE(away->panel->activeSelf());
  EXPECT_FALSE(session->Click(App::HudButton::Collect)) << "the panel is gone with its button";
  EXPECT_DOUBLE_EQ(session->Money(), before + amount) << "a second collect adds nothing";
  d = session->Dump();
  EXPECT_TRUE(d["offline"]["claimed"]);
  EXPECT_EQ(d["offline"]["amount"], amount);
  EXPECT_EQ(PrefsStore::GetString(OfflineEarnings::OFFLINE_PENDING_SECONDS), "0");
  EXPECT_EQ(PrefsStore::GetString(OfflineEarnings::LAST_SAVE_TIME), "1800007200.000");
  ASSERT_FALSE(d["analytics"].empty());
  const json& claim = d["analytics"].back();
  EXPECT_EQ(claim["name"], "offline_earnings_claimed");
  EXPECT_EQ(claim["parameters"]["seconds_away"], 7200);
  EXPECT_EQ(claim["parameters"]["amount"], static_cast<int64_t>(amount));
}

TEST_F(AwaySession, TheAmountIsTheModelsForthePlacesTheDragonsStartFrom) {
  // The same start without the time away: the model's forecast from there is what the panel shows.
  auto plain = VillageSession(Data(), ReturningStore(0, 2, 3, 500), 1, [] { return kSaved; });
  plain->Step(1);
  PathesData* set = CurrentPathSet();
  Away::ArenaSnapshot snap =
      Away::SnapshotOf(*set, [](const PathPoint& p) { return dynamic_cast<const AddMoneyPoint*>(&p) != nullptr; });
  for (auto& u : snap.units) u.trailFrames = 0;
  // The dragons were placed in Start, before the first frame moved them: one step back.
  for (auto& u : snap.units) u.distance -= 2.5f / 60;
  double expected =
      Away::Forecast(snap.courses, snap.units, Away::IncomesOf(*FindBalance()), {{7200 * 60, 1}}, 1.0f / 60).amount;
  plain.reset();

  auto session = VillageSession(Data(), Returning(), 1, [] { return kSaved + 7200; });
  session->Step(1);
  EXPECT_NEAR(session->Dump()["offline"]["amount"].get<double>(), expected, 4 * 3.0);
}

TEST_F(AwaySession, AClockBehindTheSaveEarnsNothingSaysSoAndResetsTheStoredTime) {
  auto session = VillageSession(Data(), Returning(), 1, [] { return kSaved - 3600; });
  session->Step(1);
  EXPECT_FALSE(Earnings()->panel->activeSelf());
  EXPECT_EQ(session->Dump()["offline"]["seconds"], 0);
  EXPECT_EQ(session->Money(), 500);
  EXPECT_EQ(PrefsStore::GetString(OfflineEarnings::LAST_SAVE_TIME), "1799996400.000");
  bool said = false;
  for (const std::string& m : log.messages()) said = said || m.find("behind the last save") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(AwaySession, TheClockJumpingAheadWhilePlayingEarnsLikeAStart) {
  auto session = VillageSession(Data(), Returning(), 1, [] { return kSaved + 30; });
  session->Step(2);
  EXPECT_FALSE(Earnings()->panel->activeSelf()) << "30 s is under the minimum";
  session->MoveClock(45 * 60);
  session->Step(1);
  ASSERT_TRUE(Earnings()->panel->activeSelf()) << "the machine slept 45 minutes";
  json d = session->Dump();
  EXPECT_EQ(d["offline"]["seconds"], 45 * 60.0);
  EXPECT_GT(d["offline"]["amount"].get<double>(), 0);
}

// A game on the save `file` at the wall-clock time `now` that is killed two frames in, right
// after clicking Collect when `collect`. Returns what it saw: money, then the waiting amount,
// then (when it collected) the money after Collect.
std::vector<double> KilledGame(const std::filesystem::path& file, double now, bool collect) {
  ChildResult r = RunInChild([&](int pipe) {
    auto session = VillageSession(Data(), std::make_unique<SqlitePrefs>(file), 1, [now] { return now; });
    session->Step(2);
    double seconds = 0, amount = 0;
    session->AwayEarnings(seconds, amount);
    std::string seen = std::to_string(session->Money()) + " " + std::to_string(amount);
    if (collect) {
      if (!session->Click(App::HudButton::Collect)) return 3;
      seen += ' ';
      seen += std::to_string(session->Money());
    }
    WriteAll(pipe, seen);
    ::kill(::getpid(), SIGKILL);
    return 4;
  });
  EXPECT_EQ(r.exitCode, -1) << r.output << " (the game was to be killed)";
  std::vector<double> seen;
  std::istringstream in(r.output);
  for (double v; in >> v;) seen.push_back(v);
  return seen;
}

TEST_F(AwaySession, AKillBetweenShowingAndCollectingNeitherLosesNorDoublesTheEarnings) {
  TempDir dir;
  const auto file = dir.path() / "prefs.db";
  {
    SqlitePrefs store(file);
    Returning(&store);
    ASSERT_TRUE(store.Save());
  }
  // Killed with the panel up: the earnings wait in the save.
  std::vector<double> shown = KilledGame(file, kSaved + 7200, false);
  ASSERT_EQ(shown.size(), 2u);
  const double amount = shown[1];
  ASSERT_GT(amount, 1000);
  {
    SqlitePrefs store(file);
    EXPECT_EQ(std::stod(store.GetString(OfflineEarnings::OFFLINE_PENDING_AMOUNT)), amount);
    EXPECT_LT(std::stod(store.GetString("Currency")), 500 + amount / 2) << "not added before Collect";
  }
  // Back 30 s later and killed right after Collect: the same earnings were shown and added once.
  std::vector<double> collected = KilledGame(file, kSaved + 7230, true);
  ASSERT_EQ(collected.size(), 3u);
  EXPECT_EQ(collected[1], amount) << "not lost";
  EXPECT_DOUBLE_EQ(collected[2], collected[0] + amount);
  {
    SqlitePrefs store(file);
    EXPECT_EQ(std::stod(store.GetString("Currency")), collected[2]) << "the money of Collect is in the save";
    EXPECT_EQ(store.GetString(OfflineEarnings::OFFLINE_PENDING_AMOUNT), "0") << "with nothing left waiting";
  }
  // And the next start shows nothing to collect again.
  auto session = VillageSession(Data(), std::make_unique<SqlitePrefs>(file), 1, [] { return kSaved + 7240; });
  session->Step(1);
  EXPECT_FALSE(Earnings()->panel->activeSelf());
  EXPECT_LT(session->Money(), collected[2] + amount / 2) << "not doubled";
}

}  // namespace
}  // namespace Pelmora::Testing
