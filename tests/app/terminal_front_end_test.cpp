#include "app/terminal_front_end.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "app/command_line.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "support/test_game.h"

namespace Pelmora::App {
namespace {

class TerminalFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override { session = std::make_unique<GameSession>([this] { game.Load(1); }, 1); }
  void TearDown() override { session.reset(); }

  Platform::LogCapture log;
  Testing::TestGame game;
  std::unique_ptr<GameSession> session;
};

TEST_F(TerminalFrontEndTest, TheStatusLineShowsMoneyDragonsButtonsAndBoost) {
  session->Step(1);
  EXPECT_EQ(StatusLine(*session, 12, 500),
            "$0 +12/min | dragons 1 0 0 0 0 | [d] dragon 10 [i] income 15 [a] arena 100 [m] merge no pair | "
            "[space] boost off | [q] quit");
  session->SetMoney(120);
  session->TapBoost();
  EXPECT_EQ(StatusLine(*session, 0, 500),
            "$120 +0/min | dragons 1 0 0 0 0 | [d] dragon 10 * [i] income 15 * [a] arena 100 * [m] merge no pair | "
            "[space] boost armed | [q] quit");
  // Cut to the terminal's width.
  EXPECT_EQ(StatusLine(*session, 0, 12), "$120 +0/min ");
}

// A returning player's saved money is loaded when the village starts: it is no income (the first
// minute showed "+1000006/min").
TEST(TerminalIncome, CountsOnlyMoneyEarnedNotTheMoneyLoaded) {
  Platform::LogCapture log;
  Testing::TestGame game;
  auto store = std::make_unique<Platform::MemoryPrefs>();
  store->SetString("Currency", "1000000");
  GameSession session([&game] { game.Load(1); }, SessionOptions{.seed = 1, .store = std::move(store)});
  IncomeMeter income;
  income.Reset(session.Money());
  double before = 0;
  for (int frame = 0; frame < 30 * 60; ++frame) {
    StepAndMeasureIncome(session, income, 1.0f / 60);
    if (frame == 0) before = session.Money();
  }
  ASSERT_EQ(before, 1e6) << "the saved money is loaded in the first frame";
  const double earned = session.Money() - before;
  ASSERT_GT(earned, 0) << "the first dragon pays within half a minute";
  EXPECT_LE(income.perMinute(), earned);
}

TEST_F(TerminalFrontEndTest, HeadlessPlayEndsCleanlyOnSigterm) {
  std::optional<StopSignals> signals(std::in_place);
  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(::getpid(), SIGTERM);
  });
  int code = PlayRealTime(*session, false);
  sender.join();
  EXPECT_EQ(code, kExitOk);
  EXPECT_TRUE(session->quit());
  EXPECT_GT(session->frame(), 0);
  signals.reset();
  // The handler is gone afterwards: SIGTERM is back to what it was.
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace Pelmora::App
