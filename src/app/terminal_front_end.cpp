/*
 * Plays the game in a text terminal in real time. The play loop steps the session about sixty
 * times a second, feeds the income meter, turns waiting keys into session calls, lists progress as
 * events and redraws the screen when a key was taken or a quarter second has passed. Building the
 * lines is separate from writing them: the layout is made as plain strings for a given size, and
 * the writer alone knows terminal codes. Stop and resize signals only raise process-wide flags,
 * which the loop and the writer read later. Terminal modes, signal handlers and the log sink are
 * all put back at the end.
 */
#include "app/terminal_front_end.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

#include "app/command_line.h"
#include "app/income_meter.h"
#include "app/progress_bar.h"
#include "core/number_notation.h"
#include "hud/offline_earnings.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "shell/game_settings.h"
#include "shell/settings_menu_ui.h"
#include "shell/statistics_recorder.h"

namespace Pelmora::App {

using HCPelmoraCore::MoneyText;
using Platform::Log;
using Platform::LogEntry;
using Platform::LogLevel;

namespace {

// A handler may interrupt the program anywhere, so it does no more than set one of these flags;
// this type is the one the language allows a handler to write.
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_resized = 0;
// The handlers found before ours, one slot for each signal. A second StopSignals or ScreenWriter
// alive at the same time would overwrite the slot with our own handler, and the former one could
// no longer be restored.
struct sigaction g_previousInt {};
struct sigaction g_previousTerm {};
struct sigaction g_previousWinch {};

void OnSignal(int) { g_stop = 1; }
void OnResize(int) { g_resized = 1; }

// The zero timeout makes this a pure question: it never holds up the frame.
bool ByteWaiting() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// The byte as 0 to 255, or -1 when the read gave nothing, which covers both end of input and an
// error.
int ReadByte() {
  unsigned char c = 0;
  return ::read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
}

struct Size {
  size_t width = 80, height = 24;
  bool operator==(const Size&) const = default;
};

// Falls back to 80 by 24 when standard output is no terminal or reports a zero dimension, so
// callers never get an empty size.
Size TerminalSize() {
  winsize w{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0) return {w.ws_col, w.ws_row};
  return {};
}

// Fills up to a column width but never shortens: a text longer than its column pushes the rest of
// the row to the right.
std::string Pad(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string Money(double amount) { return MoneyText::Format(amount, 1, 1, true); }

// A purchase's state as the player reads it.
std::string StateWord(const ButtonView& v, bool merge) {
  // The order decides. Missing, maxed and blocked win over everything, and a running merge is
  // asked for before NoPair, so the merge row reads "merging" while one is under way even if no
  // three dragons match.
  if (v.state == ButtonShows::Missing) return "-";
  if (v.state == ButtonShows::Maxed) return "max";
  if (v.state == ButtonShows::Blocked) return "full: upgrade the arena";
  if (merge && v.refusal == Refusal::Merging) return "merging";
  if (v.state == ButtonShows::NoPair) return "no three of a kind";
  if (v.state == ButtonShows::Active) return "affordable";
  // A merge without a price text has nothing to be unaffordable, so it too reads as merging.
  return merge && v.costText.empty() ? "merging" : "unaffordable";
}

// The game's clock, the seconds begun shown whole.
std::string GameClock(double seconds) { return ClockText(static_cast<long>(std::max(0.0, seconds))); }

const char* OnOff(bool on) { return on ? "on" : "off"; }

bool Loading(GameSession& session) { return !session.Ready(); }

// Empty lines are kept: "a\n" gives two entries, the second just the indent, and an empty text
// gives one.
void SplitLines(const std::string& text, std::vector<std::string>& out, const std::string& indent) {
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(indent + text.substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace

struct RawTerminal::Saved {
  termios attributes{};
};

RawTerminal::RawTerminal() : _saved(std::make_unique<Saved>()) {
  // Fails when standard input is not a terminal; then nothing is changed here and the destructor
  // restores nothing.
  _ok = tcgetattr(STDIN_FILENO, &_saved->attributes) == 0;
  if (!_ok) return;
  termios raw = _saved->attributes;
  // Keys arrive without waiting for Enter and are not echoed into the drawn screen. Signal keys
  // stay enabled, so Ctrl-C still raises SIGINT and reaches StopSignals.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  // With both at zero a read returns at once, even with no byte there.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

RawTerminal::~RawTerminal() {
  if (_ok) tcsetattr(STDIN_FILENO, TCSANOW, &_saved->attributes);
}

// Returns one key, or 0 for none. A sequence such as an arrow key is swallowed whole and also
// gives 0, since its letters would otherwise act as commands: the up arrow is ESC [ A, and its A
// would buy an arena.
int RawTerminal::ReadKey() {
  if (!ByteWaiting()) return 0;
  int c = ReadByte();
  if (c < 0) return 0;
  if (c != 27) return c;
  // Esc alone, or the start of a key's sequence (ESC [ ... final byte, ESC O x).
  if (!ByteWaiting()) return 27;
  int next = ReadByte();
  if (next == '[') {
    // Parameter bytes lie below 0x40 and the final byte in 0x40 to 0x7e. For Delete, ESC [ 3 ~,
    // the 3 (0x33) is passed over and the ~ (0x7e) ends the loop.
    for (int b; ByteWaiting() && (b = ReadByte()) >= 0;) {
      if (b >= 0x40 && b <= 0x7e) break;
    }
  } else if (next == 'O') {
    if (ByteWaiting()) ReadByte();
  }
  // Any other byte right after ESC is dropped with it, so Alt+d, sent as ESC d, buys nothing.
  return 0;
}

void TerminalView::Add(double seconds, const std::string& what) {
  events.push_back(GameClock(seconds) + "  " + what);
  while (events.size() > kMaxEvents) events.pop_front();
}

// Compares two samples and words the rises. Dragons and merges get a line each, so going from 3 to
// 5 dragons bought gives two lines, while income and arena name just the level reached. Counters
// that fall, as when another village starts from zero, give no lines.
std::vector<std::string> ProgressEvents(const ProgressSample& before, const ProgressSample& after) {
  std::vector<std::string> out;
  for (int32_t n = before.truckSpawnLevel; n < after.truckSpawnLevel; ++n) out.push_back("bought a dragon");
  if (after.incomeLevel > before.incomeLevel) {
    // The counters hold upgrades bought, so the level shown is one more: the first upgrade leads
    // to level 2.
    out.push_back("income upgraded to level " + std::to_string(after.incomeLevel + 1));
  }
  if (after.arenaLevel > before.arenaLevel) out.push_back("moved to arena " + std::to_string(after.arenaLevel + 1));
  for (size_t t = 0; t < after.mergeLevels.size(); ++t) {
    for (int32_t n = before.mergeLevels[t]; n < after.mergeLevels[t]; ++n) {
      out.push_back("merged three tier-" + std::to_string(t + 1) + " dragons into a tier " + std::to_string(t + 2));
    }
  }
  return out;
}

namespace {
// " - Emberfield": the village played, for the title line ("" without a named one).
std::string VillageTitle(GameSession& session) {
  std::string name = session.Village().name;
  return name.empty() ? "" : " - " + name;
}
}  // namespace

// Pages opened by the player come before all game states, then loading, then the away earnings,
// then the menus; any other state gets the playing screen. Rows are gathered in three groups so
// that a small screen can shorten them by importance.
std::vector<std::string> ScreenLines(GameSession& session, const TerminalView& view, size_t width, size_t height) {
  std::vector<std::string> top, events, bottom;
  std::string state = session.GameState();
  Managers::GameSettings* settings = session.Settings();
  top.push_back("Pelmora");
  if (view.page == TerminalPage::Help) {
    top.back() += " - help";
    top.push_back("");
    SplitLines(Managers::HelpText(), top, " ");
    bottom.push_back("[h] or [esc] back   [q] quit");
  } else if (view.page == TerminalPage::Statistics) {
    top.back() += " - statistics";
    top.push_back("");
    Managers::StatisticsRecorder* r = session.Statistics();
    if (r && r->keeping()) {
      for (const auto& [label, value] : r->statistics().Lines()) {
        std::string line = " ";
        line += Pad(label + ":", 17);
        top.push_back(line += value);
      }
    } else {
      top.push_back(" No statistics in this session.");
    }
    bottom.push_back("[t] or [esc] back   [q] quit");
  } else if (Loading(session)) {
    top.push_back("");
    top.push_back(" Loading the village...");
  } else if (double awaySeconds = 0, awayAmount = 0; session.AwayEarnings(awaySeconds, awayAmount)) {
    top.back() += " - welcome back!";
    top.push_back("");
    top.push_back(" You were away " + OfflineEarnings::DurationText(awaySeconds) + ".");
    top.push_back(" Your dragons earned $" + Money(awayAmount) + " meanwhile.");
    bottom.push_back("[c] collect   [q] quit");
  } else if (state == "MainMenu") {
    top.back() += VillageTitle(session);
    top.push_back("");
    top.push_back(" Dragons fly their paths over the village and pay at every coin they pass.");
    top.push_back(" Buy dragons, merge three of a kind, upgrade the arena, tap to boost.");
    top.push_back("");
    bottom.push_back("[p] play   [s] settings   [h] help   [t] statistics   [q] quit");
  } else if (state == "SettingsMenu") {
    top.back() += " - settings";
    top.push_back("");
    if (settings) {
      top.push_back(" [1] Sound            " + std::string(OnOff(settings->sound())));
      top.push_back(" [2] Music            " + std::string(OnOff(settings->music())));
      top.push_back(" [3] Numbers          " + Pad(HCPelmoraCore::NotationName(settings->notation()), 12) +
                    "(1.2K, 1.23e3 or 12.3e3)");
      top.push_back(" [-] [+] HUD size     " + std::to_string(settings->hudScale()) + "%   (the window's HUD)");
      top.push_back(" [4] High contrast    " + std::string(OnOff(settings->highContrast())));
      top.push_back(" [5] Reduced motion   " + std::string(OnOff(settings->reducedMotion())));
      top.push_back("");
      top.push_back(" Every change is saved at once.");
    }
    bottom.push_back("[s] or [esc] back   [h] help   [t] statistics   [q] quit");
  } else {
    ProgressSample p = session.Progress();
    top.back() = Pad(top.back() + VillageTitle(session), 40) + "arena " + std::to_string(p.arenaLevel + 1);
    top.push_back("Money $" + session.MoneyText() + "   income +" + Money(view.incomePerMinute) + "/min   boost " +
                  session.BoostState());
    std::string dragons = "Dragons";
    for (size_t t = 0; t < p.dragons.size(); ++t) {
      dragons += "  tier " + std::to_string(t + 1) + ": " + std::to_string(p.dragons[t]);
    }
    top.push_back(dragons);
    top.push_back("");
    top.push_back("Key  Purchase  Level     Price     State");
    struct Row {
      const char* key;
      const char* name;
      HudButton button;
    };
    for (const Row& row : {Row{"[d]", "dragon", HudButton::AddDragon}, Row{"[i]", "income", HudButton::Income},
                           Row{"[a]", "arena", HudButton::Arena}, Row{"[m]", "merge", HudButton::Merge}}) {
      ButtonView v = session.View(row.button);
      top.push_back(std::string(row.key) + "  " + Pad(row.name, 10) + Pad(v.levelText, 10) + Pad(v.costText, 10) +
                    StateWord(v, row.button == HudButton::Merge));
    }
    top.push_back("");
    top.push_back("Recent");
    for (const std::string& e : view.events) events.push_back("  " + e);
    if (events.empty()) events.push_back("  -");
    std::string hint = session.HintShown();
    if (!hint.empty()) bottom.push_back("Hint: " + hint);
    if (state == "Victory") bottom.push_back("Village won!  [n] the next village");
    bottom.push_back("[d][i][a][m] buy  [space] boost  [s] settings  [h] help  [t] stats  [q] quit");
  }
  // First, so that no short or narrow terminal cuts it off.
  if (Platform::PrefsStore::Failing()) top.insert(top.begin(), "PROGRESS IS NOT BEING SAVED");
  // The recent events give way first, newest kept; then the bottom, then the top is cut.
  size_t fixed = top.size() + bottom.size() + (bottom.empty() ? 0 : 1);
  // The extra row counted in the fixed part keeps a gap above the keys. With 24 rows, 11 on top
  // and 1 at the bottom, 13 are fixed and 11 events fit; the filler is then 24 - 22 - 1 = 1 empty
  // row.
  size_t room = height > fixed ? height - fixed : 0;
  if (events.size() > room) events.erase(events.begin(), events.end() - static_cast<std::ptrdiff_t>(room));
  std::vector<std::string> lines = top;
  lines.insert(lines.end(), events.begin(), events.end());
  if (!bottom.empty()) {
    // The keys stand on the last rows of the screen.
    size_t filler = height > lines.size() + bottom.size() ? height - lines.size() - bottom.size() : 0;
    lines.insert(lines.end(), filler, "");
    lines.insert(lines.end(), bottom.begin(), bottom.end());
  }
  if (lines.size() > height) lines.resize(height);
  // The last column stays free, because a line filling the whole row can make the terminal wrap:
  // 80 columns show at most 79 characters.
  size_t cut = width > 1 ? width - 1 : 1;
  for (std::string& l : lines) {
    if (l.size() > cut) l.resize(cut);
  }
  return lines;
}

// Clears the flag first, so a stop asked for in an earlier run does not end this one at once.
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

namespace {

// Writes the screen: in place (the whole of it only after a resize, otherwise each line with
// the rest of its row cleared), or as plain lines.
class ScreenWriter {
 public:
  explicit ScreenWriter(bool plain) : _plain(plain) {
    if (_plain) return;
    // The terminal's alternate screen, without a cursor, for the game's life.
    std::fputs("\x1b[?1049h\x1b[?25l\x1b[2J", stdout);
    std::fflush(stdout);
    struct sigaction action {};
    action.sa_handler = OnResize;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, &g_previousWinch);
  }
  // Undoes the constructor in reverse: handler, cursor, then the normal screen with its former
  // contents.
  ~ScreenWriter() {
    if (_plain) return;
    sigaction(SIGWINCH, &g_previousWinch, nullptr);
    std::fputs("\x1b[?25h\x1b[?1049l", stdout);
    std::fflush(stdout);
  }
  ScreenWriter(const ScreenWriter&) = delete;
  ScreenWriter& operator=(const ScreenWriter&) = delete;

  Size size() const { return _plain ? Size{80, 24} : TerminalSize(); }

  // Unchanged lines are not written again. Plain output is also held to one screen a second unless
  // it is urgent, as after a key; in place, urgency makes no difference.
  void Write(const std::vector<std::string>& lines, bool urgent) {
    if (_plain) {
      auto now = std::chrono::steady_clock::now();
      if (lines == _last || (!urgent && now < _nextPlain)) return;
      _nextPlain = now + std::chrono::seconds(1);
      _last = lines;
      std::string out;
      for (const std::string& l : lines) out += l + "\n";
      out += "\n";
      std::fputs(out.c_str(), stdout);
      std::fflush(stdout);
      return;
    }
    Size now = size();
    // The remembered size starts at 0 by 0, which a terminal size never is here, so the first
    // write clears the whole screen.
    bool resized = g_resized != 0 || now != _size;
    g_resized = 0;
    if (!resized && lines == _last) return;
    std::string out = resized ? "\x1b[2J\x1b[H" : "\x1b[H";
    for (size_t i = 0; i < lines.size(); ++i) {
      // The break goes between lines and not after the last, since one on the bottom row would
      // scroll the screen.
      if (i > 0) out += "\r\n";
      out += lines[i];
      out += "\x1b[K";
    }
    // Clears rows left over from a longer screen before.
    out += "\x1b[J";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    _last = lines;
    _size = now;
  }

 private:
  bool _plain;
  Size _size{0, 0};
  std::vector<std::string> _last;
  std::chrono::steady_clock::time_point _nextPlain{};
};

// A key of the player; false when it was not one of the keys of this screen.
bool PressKey(GameSession& session, TerminalView& view, int key) {
  if (key == 'q' || key == 'Q') {
    session.Quit();
    return true;
  }
  if (key == 'h' || key == 'H') {
    view.page = view.page == TerminalPage::Help ? TerminalPage::None : TerminalPage::Help;
    return true;
  }
  if (key == 't' || key == 'T') {
    view.page = view.page == TerminalPage::Statistics ? TerminalPage::None : TerminalPage::Statistics;
    return true;
  }
  // An open page takes all remaining keys, so a purchase cannot be made unseen. The game itself
  // goes on behind it.
  if (view.page != TerminalPage::None) {
    if (key == 27) view.page = TerminalPage::None;
    return key == 27;
  }
  std::string state = session.GameState();
  Managers::SettingsMenuUI* menu = session.SettingsMenu();
  if (state == "SettingsMenu") {
    Managers::GameSettings* s = session.Settings();
    if (!s) return false;
    switch (key) {
      case '1': s->SetSound(!s->sound()); return true;
      case '2': s->SetMusic(!s->music()); return true;
      case '3': s->NextNotation(); return true;
      case '-': s->StepHudScale(-1); return true;
      // On many keyboards + is the shifted =, so both count.
      case '+':
      case '=': s->StepHudScale(+1); return true;
      case '4': s->SetHighContrast(!s->highContrast()); return true;
      case '5': s->SetReducedMotion(!s->reducedMotion()); return true;
      case 's':
      case 'S':
      case 27:
        if (menu) menu->Close();
        return true;
      default: return false;
    }
  }
  if ((key == 's' || key == 'S') && menu) {
    menu->Open();
    return true;
  }
  switch (key) {
    case 'p':
    case 'P': return session.Click(HudButton::Play);
    case 'n':
    case 'N': return session.Click(HudButton::NextVillage);
    case 'd':
    case 'D': return session.Click(HudButton::AddDragon);
    case 'i':
    case 'I': return session.Click(HudButton::Income);
    case 'a':
    case 'A': return session.Click(HudButton::Arena);
    case 'm':
    case 'M': return session.Click(HudButton::Merge);
    case 'c':
    case 'C': return session.Click(HudButton::Collect);
    case ' ': return session.TapBoost();
    default: return false;
  }
}

}  // namespace

// Income is money earned: the statistics' total when they are kept, else the money's rises.
double Earned(GameSession& session) {
  Managers::StatisticsRecorder* r = session.Statistics();
  return r && r->keeping() ? r->statistics().moneyEarned : session.Money();
}

void StepAndMeasureIncome(GameSession& session, IncomeMeter& income, float seconds) {
  // The frame after a load starts the scene's components; a frame during a load may load it.
  bool starting = session.Starting();
  session.StepRealTime(seconds);
  // Asked before and after the step, as a load may begin or end within it. In both cases the meter
  // restarts from the current total, so that a jump in money caused by loading is not shown as
  // income.
  if (starting || session.Starting()) {
    income.Reset(Earned(session));
  } else {
    income.Observe(Earned(session), seconds);
  }
}

// Runs until the session quits or a stop signal comes, and both count as a normal end. Without
// `interactive` it only steps the session: no keys, no drawing, no log sink.
int PlayRealTime(GameSession& session, bool interactive, TerminalOptions options) {
  using Clock = std::chrono::steady_clock;
  std::shared_ptr<RawTerminal> keys = options.keys;
  // Declared before the screen and so destroyed after it: the alternate screen is left before the
  // terminal's modes are restored. Keys handed in by the caller are used instead of taking the
  // terminal a second time.
  if (interactive && !keys) keys = std::make_shared<RawTerminal>();
  std::optional<ScreenWriter> screen;
  TerminalView view;
  Log::Sink previous;
  if (interactive) {
    screen.emplace(options.plain);
    // Warnings and errors become events on the screen instead of breaking it.
    previous = Log::SetSink([&view, &session](const LogEntry& e) {
      if (e.level == LogLevel::Info) return;
      view.Add(session.time(), std::string(e.level == LogLevel::Error ? "error: " : "warning: ") + e.message);
    });
  }
  IncomeMeter income;
  income.Reset(Earned(session));
  ProgressSample last = session.Progress();
  const auto frame = std::chrono::microseconds(16667);
  Clock::time_point before = Clock::now();
  Clock::time_point nextDraw = before;
  while (!session.quit()) {
    if (StopSignals::requested()) {
      session.Quit();
      break;
    }
    std::this_thread::sleep_until(before + frame);
    Clock::time_point now = Clock::now();
    // A stalled machine does not make the game jump: at most 0.1 s per frame.
    float seconds = std::min(0.1f, std::chrono::duration<float>(now - before).count());
    before = now;
    StepAndMeasureIncome(session, income, seconds);
    if (!interactive) continue;
    bool pressed = false;
    // While the game loads, keys wait in the terminal's queue for the menu.
    if (!Loading(session)) {
      // Takes all keys waiting, so fast typing does not lag behind by a frame per key. A swallowed
      // sequence also gives 0 and leaves the keys after it for the next frame.
      for (int key; (key = RawTerminal::ReadKey()) != 0 && !session.quit();) pressed |= PressKey(session, view, key);
    }
    // Sampled after the keys, so what a key changed at once is already among the events drawn
    // below.
    ProgressSample sample = session.Progress();
    for (const std::string& e : ProgressEvents(last, sample)) view.Add(session.time(), e);
    last = sample;
    // A key redraws immediately; otherwise the screen follows four times a second, far less often
    // than the game steps.
    if (!session.quit() && (pressed || now >= nextDraw)) {
      nextDraw = now + std::chrono::milliseconds(250);
      view.incomePerMinute = income.perMinute();
      Size size = screen->size();
      screen->Write(ScreenLines(session, view, size.width, size.height), pressed);
    }
  }
  // The sink refers to the local view, so it must be gone before this function returns.
  if (interactive) Log::SetSink(previous);
  return kExitOk;
}

}  // namespace Pelmora::App
