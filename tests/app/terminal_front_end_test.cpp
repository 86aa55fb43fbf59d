/*
 * Tests the terminal front end at three depths. The first draws text screens from a session
 * stepped inside the test process, where ScreenLines, ProgressEvents and IncomeMeter turn its
 * state into rows, event texts and an income figure. The second runs the real-time loop in this
 * same process and ends it with a real SIGTERM. The third starts the built program in a
 * pseudo-terminal: typed keys go in through the master side, and the bytes that come back are fed
 * to a small terminal model whose rows are searched for expected text. The in-process tests depend
 * on stepping frames between a click and the check that needs its effect.
 */
#include "app/terminal_front_end.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include "app/command_line.h"
#include "app/game_content.h"
#include "app/script.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace Pelmora::App {
namespace {

// The session's setup callback reaches `game` through `this`, so the session has to go before the
// game does. TearDown does that explicitly, and the member order would have the same effect.
class TerminalFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<GameSession>([this] { game.Load(1); }, 1);
  }
  void TearDown() override { session.reset(); }

  Platform::LogCapture log;
  Testing::TestGame game;
  std::unique_ptr<GameSession> session;
};

// Each row ends in a newline, so a search text that itself ends in "\n" matches only at the end of
// a row.
std::string Join(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// The settings, help and statistics screens read whole at 80 columns: every line is the one a
// wide terminal shows, none cut at the edge.
TEST(TerminalScreens, TheSettingsHelpAndStatisticsScreensFit80Columns) {
  Platform::LogCapture log;
  GameSession game(GameScenes(std::nullopt), 1);
  GameSession* session = &game;
  std::ostringstream out, notes;
  RunScript(ParseScript("click play\nwait 1s\n", "play.txt"), "play.txt", game, out, notes);
  struct Screen {
    const char* name;
    TerminalPage page;
    bool settings;
  };
  // The settings screen is a state of the game rather than a TerminalPage, so it is reached by a
  // click and one frame. Nothing closes it again, so the two later pages are drawn with the
  // session still in the settings menu.
  for (const Screen& screen : {Screen{"settings", TerminalPage::None, true}, Screen{"help", TerminalPage::Help, false},
                               Screen{"statistics", TerminalPage::Statistics, false}}) {
    SCOPED_TRACE(screen.name);
    if (screen.settings) {
      ASSERT_TRUE(session->Click(HudButton::Settings));
      session->Step(1);
      ASSERT_EQ(session->GameState(), "SettingsMenu");
    }
    TerminalView view;
    view.page = screen.page;
    std::vector<std::string> narrow = ScreenLines(*session, view, 80, 24);
    std::vector<std::string> wide = ScreenLines(*session, view, 200, 24);
    // The loop below indexes both lists by the same `i`, so unequal sizes have to stop the test
    // here.
    ASSERT_EQ(narrow.size(), wide.size());
    for (size_t i = 0; i < narrow.size(); ++i) EXPECT_EQ(narrow[i], wide[i]);
  }
}

TEST_F(TerminalFrontEndTest, TheMergeLineSaysMergingWhileAMergeIsUnderWay) {
  session->Step(1);
  session->Click(HudButton::Play);
  session->SetMoney(100000);
  // Five purchases join the dragon the village starts with, which leaves enough of one kind for a
  // merge. The 30 frames after each one give it half a second at 60 frames a second.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(session->Click(HudButton::AddDragon));
    session->Step(30);
  }
  ASSERT_TRUE(session->Click(HudButton::Merge));
  // One frame is enough to get the merge going and too short to finish it, which is the moment the
  // row has to describe.
  session->Step(1);
  std::string all = Join(ScreenLines(*session, TerminalView{}, 80, 24));
  EXPECT_NE(all.find("merging"), std::string::npos) << all;
  EXPECT_EQ(all.find("no three of a kind"), std::string::npos) << all;
}

TEST(TerminalVillageTitle, TheMenuAndTheGameScreenNameTheVillagePlayed) {
  Platform::LogCapture log;
  GameSession session(GameScenes(std::nullopt), SessionOptions{.seed = 1});
  // Gives up after 600 frames, ten seconds of play, so a village that never reaches its menu fails
  // the assertion below instead of hanging the test.
  for (int i = 0; i < 600 && session.GameState() != "MainMenu"; ++i) session.Step(1);
  ASSERT_EQ(session.GameState(), "MainMenu");
  EXPECT_EQ(ScreenLines(session, TerminalView{}, 80, 24).front(), "Pelmora - Emberfield");
  ASSERT_TRUE(session.Click(HudButton::Play));
  session.Step(2);
  const std::string title = ScreenLines(session, TerminalView{}, 80, 24).front();
  EXPECT_EQ(title.rfind("Pelmora - Emberfield", 0), 0u) << title;
  EXPECT_NE(title.find("arena 1"), std::string::npos) << title;
}

TEST_F(TerminalFrontEndTest, TheGameScreenLabelsEverythingAndFitsItsTerminal) {
  session->Step(1);
  session->Click(HudButton::Play);
  session->SetMoney(120);
  TerminalView view;
  view.incomePerMinute = 1500;
  // The events are stamped 65 to 84 seconds, so the first reads "1:05  event 0" and the last "1:24
  // event 19".
  for (int i = 0; i < 20; ++i) view.Add(65 + i, "event " + std::to_string(i));
  for (auto [width, height] : {std::pair<size_t, size_t>{80, 24}, {132, 43}, {40, 12}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    std::vector<std::string> lines = ScreenLines(*session, view, width, height);
    EXPECT_LE(lines.size(), height);
    // Strictly less than the width: at 80 columns a row has at most 79 bytes, so the last column
    // stays free and no terminal has cause to wrap.
    for (const std::string& l : lines) EXPECT_LT(l.size(), width) << l;
    // The 40x12 terminal is only checked for fit; the texts below are expected from 80 columns up.
    if (width < 80) continue;
    std::string all = Join(lines);
    EXPECT_NE(all.find("Money $120   income +1.5K/min   boost off"), std::string::npos) << all;
    EXPECT_NE(all.find("tier 1: 1  tier 2: 0"), std::string::npos) << all;
    EXPECT_NE(all.find("[d]  dragon    level 1   10        affordable"), std::string::npos) << all;
    EXPECT_NE(all.find("[m]  merge"), std::string::npos) << all;
    EXPECT_NE(all.find("no three of a kind"), std::string::npos) << all;
    // The newest events stay when rows are short; the keys stand on the last row.
    EXPECT_NE(all.find("1:24  event 19"), std::string::npos) << all;
    EXPECT_EQ(all.find("1:05  event 0\n"), std::string::npos) << all;
    EXPECT_EQ(lines.size(), height);
    EXPECT_EQ(lines.back().rfind("[d][i][a][m] buy", 0), 0u) << lines.back();
  }
  // A taller terminal shows more of the events.
  EXPECT_GT(Join(ScreenLines(*session, view, 132, 43)).find("event 8"), 0u);
  EXPECT_EQ(Join(ScreenLines(*session, view, 80, 24)).find("event 8\n"), std::string::npos);
}

// Back after two hours, the terminal greets the player with what the dragons earned and the
// key that collects it; once collected, the game's screen is back.
TEST(TerminalWelcomeBack, ShowsTheEarningsOfTheTimeAwayUntilCollected) {
  Platform::LogCapture log;
  GameSession session(GameScenes(std::nullopt),
                      SessionOptions{1, std::make_unique<Platform::MemoryPrefs>(), {}, {}, {}});
  std::ostringstream out, notes;
  // The frame after `away 2h` lets the game notice the time that passed. Empty notes afterwards
  // mean that the script's click was taken.
  RunScript(ParseScript("wait 4s\nclick play\nwait 20s\naway 2h\nwait 1f\n", "away.txt"), "away.txt", session, out,
            notes);
  ASSERT_EQ(notes.str(), "");
  double seconds = 0, amount = 0;
  ASSERT_TRUE(session.AwayEarnings(seconds, amount));
  std::string away = Join(ScreenLines(session, TerminalView{}, 80, 24));
  EXPECT_NE(away.find("welcome back"), std::string::npos) << away;
  EXPECT_NE(away.find("You were away 2h"), std::string::npos) << away;
  EXPECT_NE(away.find("[c] collect"), std::string::npos) << away;
  EXPECT_EQ(away.find("[d][i][a][m] buy"), std::string::npos) << away;
  ASSERT_TRUE(session.Click(HudButton::Collect));
  // Drawn straight after the click with no frame stepped between, so collecting has to take the
  // greeting away at once.
  std::string back = Join(ScreenLines(session, TerminalView{}, 80, 24));
  EXPECT_EQ(back.find("welcome back"), std::string::npos) << back;
  EXPECT_NE(back.find("[d][i][a][m] buy"), std::string::npos) << back;
}

TEST(TerminalEvents, ProgressChangesBecomeEvents) {
  ProgressSample before, after;
  // Levels count from 0 and the texts from 1: income level 1 reads "level 2" and arena level 1
  // "arena 2". A rise of two in truckSpawnLevel gives two separate purchases, and index 1 of
  // mergeLevels stands for merging tier 2 into tier 3.
  after.truckSpawnLevel = 2;
  after.incomeLevel = 1;
  after.arenaLevel = 1;
  after.mergeLevels[1] = 1;
  EXPECT_EQ(ProgressEvents(before, after),
            (std::vector<std::string>{"bought a dragon", "bought a dragon", "income upgraded to level 2",
                                      "moved to arena 2", "merged three tier-2 dragons into a tier 3"}));
  EXPECT_TRUE(ProgressEvents(after, after).empty());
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
  // The meter starts from the money before the first frame, when the saved million is not yet
  // loaded. The jump in that frame is what it must not count as income.
  income.Reset(session.Money());
  double before = 0;
  for (int frame = 0; frame < 30 * 60; ++frame) {
    StepAndMeasureIncome(session, income, 1.0f / 60);
    // The baseline is taken after the loading frame, so `earned` holds only what the dragons paid
    // in the remaining frames.
    if (frame == 0) before = session.Money();
  }
  ASSERT_EQ(before, 1e6) << "the saved money is loaded in the first frame";
  const double earned = session.Money() - before;
  ASSERT_GT(earned, 0) << "the first dragon pays within half a minute";
  // The run lasts half a minute, so this also fails if the meter scales a part of a minute up to a
  // whole one.
  EXPECT_LE(income.perMinute(), earned);
}

TEST_F(TerminalFrontEndTest, HeadlessPlayEndsCleanlyOnSigterm) {
  // The handler has to be in place before the sender thread starts, since SIGTERM would otherwise
  // end the whole test process. The optional lets the test remove it again before its own end.
  std::optional<StopSignals> signals(std::in_place);
  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(::getpid(), SIGTERM);
  });
  int code = PlayRealTime(*session, false);
  // Joined before the checks, because destroying a thread that is still joinable calls
  // std::terminate.
  sender.join();
  EXPECT_EQ(code, kExitOk);
  EXPECT_TRUE(session->quit());
  EXPECT_GT(session->frame(), 0);
  signals.reset();
  // The handler is gone afterwards: SIGTERM is back to what it was.
  struct sigaction now {};
  // With a null new action, sigaction changes nothing and only reports the current one.
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// A terminal of a few rows and columns that understands what the game writes: text, CR, LF,
// cursor home, clear screen, clear to the end of the line and of the screen. Anything else that
// moves the cursor would be a fault of the game's output, and is kept visible as '?'.
class TinyTerminal {
 public:
  TinyTerminal(size_t width, size_t height) : _w(width), _h(height), _rows(height, std::string(width, ' ')) {}

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      char c = bytes[i];
      // Collects an escape sequence up to its final byte, 0x40 to 0x7e: "\x1b[2J" gives the
      // parameters "2" and the final 'J'. Setting `i` to the final byte lets the loop's own
      // increment step past it.
      if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) params += bytes[j++];
        if (j >= bytes.size()) break;
        Control(params, bytes[j]);
        i = j;
      } else if (c == '\r') {
        _x = 0;
      } else if (c == '\n') {
        // A line feed keeps the column. On the last row it drops the top row and adds a blank one,
        // so with 24 rows the cursor stays at row 23 and `scrolled` goes up by one.
        if (++_y >= _h) {
          _rows.erase(_rows.begin());
          _rows.push_back(std::string(_w, ' '));
          _y = _h - 1;
          ++scrolled;
        }
      } else if (static_cast<unsigned char>(c) >= 32) {
        // Text past the right edge is dropped, not wrapped, and `_x` stops at `_w`. Each byte
        // takes one cell.
        if (_x < _w) _rows[_y][_x++] = c;
      }
    }
  }

  std::string Screen() const {
    std::string all;
    for (std::string r : _rows) {
      while (!r.empty() && r.back() == ' ') r.pop_back();
      all += r + "\n";
    }
    return all;
  }
  int scrolled = 0;

 private:
  void Control(const std::string& params, char final) {
    if (final == 'H' && params.empty()) {
      _x = _y = 0;
    } else if (final == 'J') {
      size_t from = params == "2" ? 0 : _y;
      // With the cursor past the last column the count is 0 and the position equals the row's
      // length, which std::string::replace accepts.
      if (params != "2") _rows[_y].replace(_x, _w - _x, _w - _x, ' ');
      for (size_t y = params == "2" ? from : from + 1; y < _h; ++y) _rows[y] = std::string(_w, ' ');
    } else if (final == 'K' && params.empty()) {
      _rows[_y].replace(_x, _w - _x, _w - _x, ' ');
    } else if ((final == 'h' || final == 'l') && !params.empty() && params[0] == '?') {
      // Modes: the alternate screen and the cursor's visibility.
    } else {
      // The mark goes where the cursor stands without moving it, so later text may overwrite it.
      if (_x < _w) _rows[_y][_x] = '?';
    }
  }

  size_t _w, _h;
  size_t _x = 0, _y = 0;
  std::vector<std::string> _rows;
};

// The real program in a pseudo-terminal of `width` x `height`: keys are typed and the screen is
// read back after each.
class PseudoTerminalGame {
 public:
  PseudoTerminalGame(size_t width, size_t height, const std::filesystem::path& saveDir) : _terminal(width, height) {
    winsize size{static_cast<unsigned short>(height), static_cast<unsigned short>(width), 0, 0};
    _pid = ::forkpty(&_fd, nullptr, nullptr, &size);
    // The child has the pseudo-terminal as its standard streams and never returns into the test:
    // it becomes the program, or leaves with 127 through _exit, which skips the exit handlers
    // inherited from the test process.
    if (_pid == 0) {
      ::setenv("TERM", "xterm", 1);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      std::string dir = saveDir.string();
      ::execl(PELMORA_EXE, PELMORA_EXE, "--headless", "--save-dir", dir.c_str(), "--seed", "7",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~PseudoTerminalGame() {
    // Once Wait has reaped the child its process id may belong to another process, so it must not
    // be signalled again.
    if (_pid > 0 && !_exited) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, nullptr, 0);
    }
    if (_fd >= 0) ::close(_fd);
  }

  bool started() const { return _pid > 0; }
  void Type(const std::string& keys) { (void)!::write(_fd, keys.data(), keys.size()); }

  // Reads until the screen shows `text` (true) or the program ends or a minute passes (false).
  bool WaitFor(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (screen().find(text) != std::string::npos) return true;
      // When the program has closed its side, the text may still have come with its last output,
      // so the screen is looked at once more.
      if (!Read(100)) return screen().find(text) != std::string::npos;
    }
    return false;
  }
  // Waits for the program to end; its exit code, or -1.
  int Wait() {
    // Output is drained first, because a program blocked on writing to a full terminal buffer
    // could not exit.
    while (Read(100)) {}
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(_pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    _exited = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string screen() const { return _terminal.Screen(); }
  const TinyTerminal& terminal() const { return _terminal; }

 private:
  // False once the program has closed its side.
  bool Read(int timeoutMs) {
    pollfd p{_fd, POLLIN, 0};
    // Silence within the timeout is not the end, so it counts as still open and the callers keep
    // their own deadlines.
    if (::poll(&p, 1, timeoutMs) <= 0) return true;
    char buf[4096];
    ssize_t n = ::read(_fd, buf, sizeof buf);
    // On Linux, reading the master side after the program has closed the other fails with EIO
    // instead of returning 0, so both count as the end.
    if (n <= 0) return false;
    _terminal.Feed(std::string(buf, static_cast<size_t>(n)));
    return true;
  }

  TinyTerminal _terminal;
  pid_t _pid = -1;
  int _fd = -1;
  bool _exited = false;
};

class PseudoTerminalTest : public ::testing::TestWithParam<std::pair<size_t, size_t>> {};

TEST_P(PseudoTerminalTest, ScriptedKeysGiveTheScreen) {
  auto [width, height] = GetParam();
  Testing::TempDir dir;
  PseudoTerminalGame game(width, height, dir.path());
  ASSERT_TRUE(game.started());
  // Pressed while the game loads: kept for the menu, which then starts the game.
  ASSERT_TRUE(game.WaitFor("Loading the village")) << game.screen();
  game.Type("p");
  ASSERT_TRUE(game.WaitFor("Key  Purchase")) << game.screen();
  EXPECT_TRUE(game.WaitFor("tier 1: 1")) << game.screen();
  game.Type("s");
  ASSERT_TRUE(game.WaitFor("Pelmora - settings")) << game.screen();
  game.Type("3");
  EXPECT_TRUE(game.WaitFor("[3] Numbers          scientific")) << game.screen();
  game.Type("s");
  ASSERT_TRUE(game.WaitFor("Key  Purchase")) << game.screen();
  game.Type("t");
  ASSERT_TRUE(game.WaitFor("Pelmora - statistics")) << game.screen();
  EXPECT_TRUE(game.WaitFor("Sessions:        1")) << game.screen();
  // Kept before `q` is typed, since what the program writes on leaving would change the screen.
  std::string stats = game.screen();
  game.Type("q");
  EXPECT_EQ(game.Wait(), 0);
  // Drawn in place: nothing ever scrolled, and every row fits.
  EXPECT_EQ(game.terminal().scrolled, 0);
  EXPECT_EQ(stats.find('?'), std::string::npos) << stats;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PseudoTerminalTest,
                         ::testing::Values(std::pair<size_t, size_t>{80, 24}, std::pair<size_t, size_t>{132, 43}),
                         [](const auto& c) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // hence "80x24".
                           return std::to_string(c.param.first) + "x" + std::to_string(c.param.second);
                         });

}  // namespace
}  // namespace Pelmora::App
