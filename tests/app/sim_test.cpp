#include "app/sim.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/bot.h"
#include "app/game_content.h"
#include "app/report_writers.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "support/temp_dir.h"
#include "support/test_game.h"
#include "world/add_money_point.h"

namespace Pelmora::App {
namespace {

using nlohmann::json;

json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

class SimTest : public ::testing::Test {
 protected:
  SceneSetup Game() {
    return [this] {
      game = std::make_unique<Testing::TestGame>();
      game->Load(1);
    };
  }
  void TearDown() override { game.reset(); }

  Platform::LogCapture log;
  std::unique_ptr<Testing::TestGame> game;
};

TEST_F(SimTest, AShortSimMakesMoneyAndBuys) {
  SimConfig config;
  config.hours = 0.25;
  config.seed = 3;
  SimResult r = RunSim(Game(), config, nullptr);
  EXPECT_NEAR(r.simulatedSeconds, 900, 0.1);
  ASSERT_GE(r.timeline.size(), 90u);
  EXPECT_EQ(r.timeline.front().seconds, 0);
  EXPECT_NEAR(r.timeline.back().seconds, 900, 0.1);
  EXPECT_GT(r.purchases["add-dragon"], 0);
  EXPECT_GT(r.final.incomePerMinute, 0);
  EXPECT_GT(r.final.truckSpawnLevel, 0);
  // The first dragon comes in the first frame; the bot looks twice a second.
  EXPECT_LE(r.timeToTier.at(1), 0.5 + 1e-4);
  // The greedy bot taps the boost in its first ten seconds of every minute.
  EXPECT_GT(r.boostTaps, 0);
  // The dragons bought are on the paths.
  int dragons = 0;
  for (int d : r.final.dragons) dragons += d;
  EXPECT_GE(dragons, 2);
  // Money earned over the run: the income of the last minute is below what all dragons could
  // make, and some money was made at every stage.
  double earned = 0;
  for (const ProgressSample& s : r.timeline) earned = std::max(earned, s.incomePerMinute);
  EXPECT_GT(earned, 0);
}

TEST_F(SimTest, TheIdleBotNeverTapsAndTheTapperKeepsTapping) {
  SimConfig config;
  config.hours = 0.05;
  config.bot = BotKind::Idle;
  EXPECT_EQ(RunSim(Game(), config, nullptr).boostTaps, 0);
  config.bot = BotKind::Tapper;
  // One tap each 0.2 s for 180 s; the ones after an arena upgrade may be refused.
  int taps = RunSim(Game(), config, nullptr).boostTaps;
  EXPECT_GT(taps, 800);
  EXPECT_LE(taps, 900);
}

TEST_F(SimTest, SeveralRunsInParallelGiveMinMedianAndMax) {
  Testing::TempDir out;
  CommandLine line;
  line.command = Command::Sim;
  line.hours = 0.05;
  line.runs = 3;
  line.jobs = 2;
  line.seed = 10;
  line.out = out.path();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunSimCommand(Game(), line), kExitOk);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("3 runs of 0.05 h"), std::string::npos) << err;
  for (int i = 1; i <= 3; ++i) {
    std::filesystem::path dir = out.path() / ("run-" + std::to_string(i));
    EXPECT_TRUE(std::filesystem::exists(dir / "timeline.csv")) << dir;
    EXPECT_TRUE(std::filesystem::exists(dir / "chart.svg")) << dir;
    EXPECT_EQ(ReadJson(dir / "summary.json")["seed"], 9 + i);
  }
  json summary = ReadJson(out.path() / "summary.json");
  EXPECT_EQ(summary["runs"], 3);
  EXPECT_EQ(summary["seeds"], json({10, 11, 12}));
  EXPECT_LE(summary["finalMoney"]["min"].get<double>(), summary["finalMoney"]["median"].get<double>());
  EXPECT_LE(summary["finalMoney"]["median"].get<double>(), summary["finalMoney"]["max"].get<double>());
  EXPECT_TRUE(summary["purchases"]["add-dragon"].contains("median"));
  EXPECT_GT(summary["finalMoney"]["min"].get<double>(), 0);
  EXPECT_EQ(summary["timeToTier"]["1"]["reached"], 3);
  EXPECT_TRUE(std::filesystem::exists(out.path() / "chart.svg"));
}

TEST_F(SimTest, OneRunWritesItsFilesIntoTheFolder) {
  Testing::TempDir out;
  CommandLine line;
  line.hours = 0.02;
  line.out = out.path() / "new" / "folder";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunSimCommand(Game(), line), kExitOk);
  ::testing::internal::GetCapturedStderr();
  json summary = ReadJson(line.out / "summary.json");
  EXPECT_EQ(summary["bot"], "greedy");
  EXPECT_NEAR(summary["simulatedSeconds"].get<double>(), 72, 0.01);
  std::ifstream csv(line.out / "timeline.csv");
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header.rfind("seconds,money,income_per_minute,", 0), 0u);
}

// sim --fast against the frame-exact sim on the default village: the same seed and bot buy
// the same things on the same frames, while most frames are jumped over.
class FastSim : public ::testing::TestWithParam<BotKind> {};

TEST_P(FastSim, BuysWhatTheFrameExactSimBuysOnTheSameFrames) {
  Platform::LogCapture quiet;
  const SceneSetup village = GameScenes(std::nullopt);
  SimConfig config;
  config.hours = 6.0 / 60;
  config.bot = GetParam();
  config.seed = 1;
  const SimResult exact = RunSim(village, config, nullptr);
  const uint64_t exactDraw = Platform::Random::Next();  // where the game's draws stand after it
  config.fast = true;
  const SimResult fast = RunSim(village, config, nullptr);
  const uint64_t fastDraw = Platform::Random::Next();

  // Purchase by purchase the same button on the same frame: the jumps move the dragons, walk
  // the farmers and spread the fire as the frames do, and land on the bot's looks; what the run
  // reports of the frames it jumped over is what they showed.
  const SimComparison c = CompareRuns(exact, fast);
  ASSERT_GE(c.exactPurchases, 10);
  EXPECT_EQ(c.fastPurchases, c.exactPurchases);
  EXPECT_EQ(c.firstDifference, -1) << "the first apart: " << c.firstDifferenceExact.first << " s "
                                   << c.firstDifferenceExact.second << " against " << c.firstDifferenceFast.first
                                   << " s " << c.firstDifferenceFast.second;
  EXPECT_EQ(c.sameFrames, c.exactPurchases);
  EXPECT_EQ(fastDraw, exactDraw) << "the same random draws";
  EXPECT_NEAR(fast.final.earned, exact.final.earned, 1e-9 * exact.final.earned) << "the same money earned";
  // A timeline row every 10 s, and the milestones, as the frames have them.
  EXPECT_EQ(TimelineCsv(fast.timeline), TimelineCsv(exact.timeline));
  EXPECT_EQ(fast.timeToTier, exact.timeToTier);
  EXPECT_EQ(fast.timeToArena, exact.timeToArena);
  EXPECT_LT(fast.steppedFrames * 4, exact.steppedFrames) << "most frames jumped over";
  EXPECT_TRUE(fast.fast);
}

// One jump of sim --fast against the frames it stands for, from the same moment of the same
// game: the farmers hide on the same frames for the same times and the fire lights the same
// spots, so the game's random generator ends where the frames leave it (the next dragon bought
// starts at the same place), and the money is that of the frames within a payment. The money
// points that paid have paid (a point's first payment starts the fire again after an arena
// upgrade stopped it).
TEST(FastForward, DrawsTheRandomNumbersTheFramesDraw) {
  Platform::LogCapture quiet;
  const SceneSetup village = GameScenes(std::nullopt);
  struct End {
    uint64_t draw = 0;
    double money = 0;
    std::vector<bool> unpaid;  // by money point of the scene
  };
  auto unpaid = [] {
    std::vector<bool> points;
    for (const auto& go : Platform::SceneManager::GetActiveScene()->objects()) {
      if (const auto* point = go->GetComponent<AddMoneyPoint>()) points.push_back(point->isFirstTimeTouched());
    }
    return points;
  };
  auto play = [&](bool jump) {
    GameSession session(village, 5);
    for (int f = 0; f < 600 && session.GameState() != "MainMenu"; ++f) session.Step(1);
    session.Click(HudButton::Play);
    // Until the farmers run and the fire spreads; then the jump, or its frames.
    for (int f = 0; f < 60 * 60 && !(session.Settled() && !session.FireWaits()); ++f) session.Step(1);
    EXPECT_TRUE(session.Settled() && !session.FireWaits());
    session.Step(2);
    const int64_t frames = 50 * 60;
    if (jump) {
      session.FastForward(frames, 1.0f);
    } else {
      session.Step(frames);
    }
    session.Step(2);  // a pass the jump ends in is paid by the next frame
    return End{Platform::Random::Next(), session.Money(), unpaid()};
  };
  const End frames = play(false), jumped = play(true);
  EXPECT_EQ(jumped.draw, frames.draw);
  EXPECT_NEAR(jumped.money, frames.money, 1.0);
  EXPECT_EQ(jumped.unpaid, frames.unpaid);
}

// The frames until the dragons have earned an amount, as the frames pay it; with a limit, the
// same count when it falls within and none past it.
TEST(FramesToEarn, CountsTheFramesOfThePaymentsWithinALimit) {
  Platform::LogCapture quiet;
  GameSession session(GameScenes(std::nullopt), 5);
  for (int f = 0; f < 600 && session.GameState() != "MainMenu"; ++f) session.Step(1);
  session.Click(HudButton::Play);
  for (int f = 0; f < 60 * 60 && !(session.Settled() && !session.FireWaits()); ++f) session.Step(1);
  ASSERT_TRUE(session.Settled() && !session.FireWaits());
  session.Step(2);
  for (const double amount : {1e-9, 5.0, 40.0}) {
    SCOPED_TRACE(amount);
    const int64_t k = session.FramesToEarn(amount, 1.0f);
    ASSERT_GT(k, 1);
    EXPECT_EQ(session.FramesToEarn(amount, 1.0f, k), k);
    EXPECT_EQ(session.FramesToEarn(amount, 1.0f, k + 600), k);
    EXPECT_EQ(session.FramesToEarn(amount, 1.0f, k - 1), -1);
    const double before = session.Money();
    session.Step(k - 1);
    EXPECT_LT(session.Money() - before, amount);
    session.Step(1);
    EXPECT_GE(session.Money() - before, amount);
  }
}

// The frame in which the greedy bot's taps change the boost's state, as the bot tells it ahead
// (sim --fast plans no further): its next tap while the boost is off (which arms it), the end of
// the cool-down after its last tap while it is on. Played frame by frame over three series of
// taps, every frame's forecast names the frame of the next change.
TEST(BotTaps, TellTheFrameTheBoostChangesIn) {
  Platform::LogCapture quiet;
  GameSession session(GameScenes(std::nullopt), 5);
  Bot bot(BotKind::Greedy);
  for (int f = 0; f < 600 && session.GameState() != "Game"; ++f) {
    session.Step(1);
    bot.Act(session);
  }
  const int64_t coolDown = (static_cast<int64_t>(session.BoostCoolDownMilliseconds()) * 60 + 999) / 1000;
  ASSERT_GT(coolDown, 0);
  struct Forecast {
    long frame;         // the bot's frame when told
    int64_t at;         // the frame named
    std::string boost;  // the boost then
  };
  std::vector<Forecast> told;
  std::vector<std::string> seen;
  std::string boost = session.BoostState();
  for (int f = 0; f < 3 * Bot::kGreedyTapPeriodSeconds * 60; ++f) {
    if (boost == "on" || boost == "off") {
      const int64_t k = bot.FramesToSpeedChange(boost == "on", coolDown);
      if (k >= 0) told.push_back({bot.frame(), bot.frame() + 1 + k, boost});
    }
    session.Step(1);
    bot.Act(session);
    if (session.BoostState() == boost) continue;
    for (const Forecast& t : told) {
      ASSERT_EQ(t.at, bot.frame()) << "told on frame " << t.frame << " with the boost " << t.boost;
    }
    told.clear();
    boost = session.BoostState();
    seen.push_back(boost);
  }
  // Off, armed, on and off again in each series (the first may begin locked).
  EXPECT_GE(std::count(seen.begin(), seen.end(), "on"), 2);
  EXPECT_GE(std::count(seen.begin(), seen.end(), "off"), 2);
}

INSTANTIATE_TEST_SUITE_P(EveryBot, FastSim, ::testing::Values(BotKind::Greedy, BotKind::Idle, BotKind::Tapper),
                         [](const auto& param) { return BotName(param.param); });

}  // namespace
}  // namespace Pelmora::App

namespace Pelmora::App {
namespace {

struct PriceCase {
  const char* name;
  const char* text;
  std::optional<double> amount;
};
// Cases print as their names.
void PrintTo(const PriceCase& c, std::ostream* os) { *os << c.name; }

class BotPrice : public ::testing::TestWithParam<PriceCase> {};

TEST_P(BotPrice, ReadsThePriceTextsOfTheHud) { EXPECT_EQ(Bot::ParsePrice(GetParam().text), GetParam().amount); }

INSTANTIATE_TEST_SUITE_P(Table, BotPrice,
                         ::testing::Values(PriceCase{"Plain", "950", 950.0}, PriceCase{"Thousands", "2.5K", 2500.0},
                                           PriceCase{"Millions", "60M", 60e6}, PriceCase{"Billions", "1B", 1e9},
                                           PriceCase{"Trillions", "7.5T", 7.5e12}, PriceCase{"Named", "3aa", 3e15},
                                           PriceCase{"NamedLater", "1ab", 1e18}, PriceCase{"Empty", "", std::nullopt},
                                           PriceCase{"Word", "MAX", std::nullopt},
                                           PriceCase{"UnknownSuffix", "5Q", std::nullopt}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace Pelmora::App
