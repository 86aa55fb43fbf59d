#include "app/terminal_front_end.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

#include "app/command_line.h"
#include "app/income_meter.h"
#include "core/math_helper.h"
#include "hud/offline_earnings.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"

namespace Pelmora::App {

using Platform::Log;
using Platform::LogEntry;
using Platform::LogLevel;

namespace {

volatile std::sig_atomic_t g_stop = 0;
struct sigaction g_previousInt {};
struct sigaction g_previousTerm {};

void OnSignal(int) { g_stop = 1; }

// Single keys without echo for its lifetime; the terminal is put back however the game ends.
class RawTerminal {
 public:
  RawTerminal() {
    _ok = tcgetattr(STDIN_FILENO, &_saved) == 0;
    if (!_ok) return;
    termios raw = _saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    std::fputs("\x1b[?25l", stdout);  // hide the cursor
  }
  ~RawTerminal() {
    std::fputs("\r\x1b[K\x1b[?25h", stdout);
    std::fflush(stdout);
    if (_ok) tcsetattr(STDIN_FILENO, TCSANOW, &_saved);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // The next key pressed, or 0 when none is waiting.
  static int ReadKey() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return 0;
    unsigned char c = 0;
    return ::read(STDIN_FILENO, &c, 1) == 1 ? c : 0;
  }

 private:
  termios _saved{};
  bool _ok = false;
};

size_t TerminalWidth() {
  winsize w{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0) return w.ws_col;
  return 80;
}

std::string Short(const ButtonView& v) {
  if (v.state == ButtonShows::Missing) return "--";
  if (v.state == ButtonShows::Maxed) return "max";
  if (v.state == ButtonShows::Blocked) return "full";
  if (v.state == ButtonShows::NoPair) return "no pair";
  std::string price = v.costText.empty() ? "?" : v.costText;
  return price + (v.state == ButtonShows::Active ? " *" : "");
}

}  // namespace

StopSignals::StopSignals() {
  g_stop = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &g_previousInt);
  sigaction(SIGTERM, &action, &g_previousTerm);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &g_previousInt, nullptr);
  sigaction(SIGTERM, &g_previousTerm, nullptr);
}

bool StopSignals::requested() { return g_stop != 0; }

std::string StatusLine(GameSession& session, double incomePerMinute, size_t width) {
  std::string state = session.GameState();
  std::string line;
  double awaySeconds = 0, awayAmount = 0;
  if (session.AwayEarnings(awaySeconds, awayAmount)) {
    line = "Welcome back! Away " + OfflineEarnings::DurationText(awaySeconds) + ": +" +
           HCPelmoraCore::MathHelper::ToAmericanMoneyStringFormat(awayAmount, 1, 1, false) + "  [c] collect  [q] quit";
  } else if (state == "MainMenu") {
    line = "Pelmora  [p] play  [q] quit";
  } else {
    ProgressSample p = session.Progress();
    char income[64];
    std::snprintf(income, sizeof income, "%.0f/min", incomePerMinute);
    // Appended piece by piece: GCC 12 takes a sum of string literals and strings for an
    // overlapping copy (-Wrestrict).
    line = "$";
    line += session.MoneyText();
    line += " +";
    line += income;
    line += " | dragons";
    for (int d : p.dragons) {
      line += ' ';
      line += std::to_string(d);
    }
    line += " | [d] dragon " + Short(session.View(HudButton::AddDragon)) + " [i] income " +
            Short(session.View(HudButton::Income)) + " [a] arena " + Short(session.View(HudButton::Arena)) +
            " [m] merge " + Short(session.View(HudButton::Merge)) + " | [space] boost " + session.BoostState() +
            " | [q] quit";
  }
  // First, so that no narrow terminal cuts it off.
  if (Platform::PrefsStore::Failing()) line = "PROGRESS IS NOT BEING SAVED | " + line;
  if (line.size() > width) line.resize(width);
  return line;
}

void StepAndMeasureIncome(GameSession& session, IncomeMeter& income, float seconds) {
  // The frame after a load starts the scene's components; a frame during a load may load it.
  bool starting = session.Starting();
  session.StepRealTime(seconds);
  if (starting || session.Starting()) {
    income.Reset(session.Money());
  } else {
    income.Observe(session.Money(), seconds);
  }
}

int PlayRealTime(GameSession& session, bool interactive) {
  using Clock = std::chrono::steady_clock;
  std::optional<RawTerminal> terminal;
  Log::Sink previous;
  if (interactive) {
    terminal.emplace();
    // Log lines go above the status line.
    previous = Log::SetSink([](const LogEntry& e) {
      if (e.level == LogLevel::Info) return;
      std::fputs("\r\x1b[K", stdout);
      std::fflush(stdout);
      Log::WriteToStderr(e);
    });
  }
  IncomeMeter income;
  income.Reset(session.Money());
  const auto frame = std::chrono::microseconds(16667);
  Clock::time_point last = Clock::now();
  Clock::time_point nextDraw = last;
  while (!session.quit()) {
    if (StopSignals::requested()) {
      session.Quit();
      break;
    }
    std::this_thread::sleep_until(last + frame);
    Clock::time_point now = Clock::now();
    // A stalled machine does not make the game jump: at most 0.1 s per frame.
    float seconds = std::min(0.1f, std::chrono::duration<float>(now - last).count());
    last = now;
    StepAndMeasureIncome(session, income, seconds);
    if (!interactive) continue;
    bool clicked = false;
    for (int key; (key = RawTerminal::ReadKey()) != 0;) {
      switch (key) {
        case 'd': clicked |= session.Click(HudButton::AddDragon); break;
        case 'i': clicked |= session.Click(HudButton::Income); break;
        case 'a': clicked |= session.Click(HudButton::Arena); break;
        case 'm': clicked |= session.Click(HudButton::Merge); break;
        case 'p': session.Click(HudButton::Play); break;
        case 'c': clicked |= session.Click(HudButton::Collect); break;
        case 'n': session.Click(HudButton::NextVillage); break;
        case ' ': session.TapBoost(); break;
        case 'q': case 'Q': session.Quit(); break;
        default: break;
      }
    }
    if (clicked) income.Reset(session.Money());
    if (now >= nextDraw && !session.quit()) {
      nextDraw = now + std::chrono::milliseconds(250);
      std::string line = StatusLine(session, income.perMinute(), TerminalWidth() - 1);
      std::fprintf(stdout, "\r%s\x1b[K", line.c_str());
      std::fflush(stdout);
    }
  }
  if (interactive) Log::SetSink(previous);
  return kExitOk;
}

}  // namespace Pelmora::App
