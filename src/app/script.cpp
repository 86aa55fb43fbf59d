/*
 * Turns script text into checked commands, then plays them in order against a game session.
 * LoadScript reads the file and hands its text to ParseScript, which splits each line into words
 * and lets ParseLine fill one ScriptCommand. Times become whole frames or seconds during parsing,
 * while setting values stay as text and are converted again by RunScript, which relies on the
 * checks already made. Faults in the text are collected and thrown together before anything runs;
 * trouble during the run only produces notes, and the next command still follows.
 */
#include "app/script.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>

#include "app/game_session.h"
#include "app/text_file.h"
#include "content/json_text.h"
#include "core/number_notation.h"
#include "shell/game_settings.h"

namespace Pelmora::App {

namespace {

constexpr double kFramesPerSecond = 60;
constexpr uintmax_t kMaxScriptBytes = 16u << 20;
// As frames this is 36,000,000 s * 60 = 2,160,000,000, just past a 32-bit int, so frame counts are
// kept in int64_t.
constexpr double kMaxWaitSeconds = 10000.0 * 3600;  // ten thousand hours
constexpr int64_t kMaxButtonWaitFrames = 60 * 60;   // a click waits for its button at most 60 s

// A word of the script as a message quotes it: short, control bytes escaped.
std::string Word(const std::string& word) {
  std::string quoted = "'";
  quoted += Content::ShownInput(word);
  return quoted += '\'';
}

// Splits at whitespace, with no quoting, so a value cannot contain a space. A blank line gives an
// empty list, which ParseScript must skip before ParseLine reads the first word.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole text has to be the number: "5x" fails because from_chars stops before the end. It also
// reads "inf" and "nan", which isfinite turns away. `value` may have been written even when the
// result is false.
bool ParseNumber(const std::string& text, double& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// "2.5s" or "120f" as frames; an error text when it is neither.
std::string ParseDuration(const std::string& text, int64_t& frames) {
  const std::string expect = "a time like 2.5s or 120f, not " + Word(text);
  // One character for the number and one for the unit is the least that can work; this also keeps
  // back() off an empty string.
  if (text.size() < 2) return expect;
  char unit = text.back();
  std::string number = text.substr(0, text.size() - 1);
  if (unit == 'f') {
    // Frames are read as an integer, so "1.5f" stops at the point and is refused, where "1.5s" is
    // fine.
    int64_t n = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (ec != std::errc() || end != number.data() + number.size()) return expect;
    if (n < 0) return "a time cannot be negative: " + Word(text);
    if (n > static_cast<int64_t>(kMaxWaitSeconds * kFramesPerSecond)) return Word(text) + " is longer than 10000 hours";
    frames = n;
    return "";
  }
  if (unit == 's') {
    double seconds = 0;
    if (!ParseNumber(number, seconds)) return expect;
    if (seconds < 0) return "a time cannot be negative: " + Word(text);
    if (seconds > kMaxWaitSeconds) return Word(text) + " is longer than 10000 hours";
    // The range was checked above, so the rounding cannot overflow. 0.2s gives 12 frames; a very
    // short time such as 0.001s gives 0.06 and so 0 frames, which `wait` accepts and `tap`
    // refuses.
    frames = static_cast<int64_t>(std::llround(seconds * kFramesPerSecond));
    return "";
  }
  return expect;
}

// "2h", "45m", "90s", "1.5d" (or with a leading '-': back) as seconds; an error text when it is none.
std::string ParseClockTime(const std::string& text, double& seconds) {
  // Unlike ParseDuration this keeps fractions of a second and allows negative times: "1.5d" is 1.5
  // * 86400 = 129600 s, "-2h" is -7200 s.
  const std::string expect = "a time like 2h, 45m, 90s or 1d, not " + Word(text);
  if (text.size() < 2) return expect;
  double unit = 0;
  switch (text.back()) {
    case 's': unit = 1; break;
    case 'm': unit = 60; break;
    case 'h': unit = 3600; break;
    case 'd': unit = 86400; break;
    default: return expect;
  }
  double n = 0;
  if (!ParseNumber(text.substr(0, text.size() - 1), n)) return expect;
  // fabs applies the limit in both directions. A product that overflows to infinity is caught here
  // too.
  if (std::fabs(n * unit) > kMaxWaitSeconds) return Word(text) + " is longer than 10000 hours";
  seconds = n * unit;
  return "";
}

// Parses one line's words into `command`; an error text when the line is bad.
std::string ParseLine(const std::vector<std::string>& w, ScriptCommand& command) {
  // `w` must hold at least one word. On an error `command` may be half filled, so the caller has
  // to drop it.
  const std::string& verb = w[0];
  if (verb == "wait") {
    command.kind = ScriptCommand::Kind::Wait;
    if (w.size() != 2) return "wait needs one time, like 'wait 2.5s' or 'wait 120f'";
    return ParseDuration(w[1], command.frames);
  }
  if (verb == "click") {
    command.kind = ScriptCommand::Kind::Click;
    if (w.size() != 2)
      return "click needs one of add-dragon, income, arena, merge, play, next-village, collect, settings";
    // A button missing from this list cannot be clicked by a script, even if HudButtonName knows
    // it. The two messages spell out the same names by hand.
    for (HudButton b : {HudButton::AddDragon, HudButton::Income, HudButton::Arena, HudButton::Merge, HudButton::Play,
                        HudButton::NextVillage, HudButton::Collect, HudButton::Settings}) {
      if (w[1] == HudButtonName(b)) {
        command.button = b;
        return "";
      }
    }
    return "click needs one of add-dragon, income, arena, merge, play, next-village, collect, settings, not " +
           Word(w[1]);
  }
  if (verb == "tap") {
    command.kind = ScriptCommand::Kind::TapBoost;
    if (w.size() < 2 || w[1] != "boost") return "tap needs 'boost', like 'tap boost 5 every 0.2s'";
    // `i` is the next unread word; count and interval are both optional and keep the command's
    // defaults when left out. For "tap boost 5 every 0.2s" it goes from 2 to 3 after the count and
    // to 5 after the time, which is the end of the line.
    size_t i = 2;
    if (i < w.size() && w[i] != "every") {
      int n = 0;
      auto [end, ec] = std::from_chars(w[i].data(), w[i].data() + w[i].size(), n);
      if (ec != std::errc() || end != w[i].data() + w[i].size() || n < 1 || n > 100000) {
        return "tap boost needs a count from 1 to 100000, not " + Word(w[i]);
      }
      command.taps = n;
      ++i;
    }
    if (i < w.size()) {
      if (w[i] != "every") return "expected 'every' and a time after the count, not " + Word(w[i]);
      if (i + 1 >= w.size()) return "'every' needs a time, like 'every 0.2s'";
      if (std::string e = ParseDuration(w[i + 1], command.tapInterval); !e.empty()) return e;
      // Checked after rounding: 0.005s is 0.3 frames, becomes 0 and is refused here.
      if (command.tapInterval < 1) return "taps must be at least one frame apart, not " + Word(w[i + 1]);
      i += 2;
    }
    if (i < w.size()) return "unexpected " + Word(w[i]) + " after the tap";
    return "";
  }
  if (verb == "money") {
    command.kind = ScriptCommand::Kind::Money;
    if (w.size() != 2) return "money needs one amount, like 'money 1500'";
    if (!ParseNumber(w[1], command.amount)) return "money needs a number, not " + Word(w[1]);
    if (command.amount < 0) return "money cannot be negative: " + Word(w[1]);
    if (command.amount > 1e300) return "money " + Word(w[1]) + " is too large";
    return "";
  }
  if (verb == "setting") {
    command.kind = ScriptCommand::Kind::Setting;
    const std::string expect =
        "setting needs a name and a value: sound|music|high-contrast|reduced-motion on|off, "
        "notation short|scientific|engineering, hud-scale 75..150";
    // Name and value are stored as written, before they are checked. RunScript later uses the
    // parsed notation and scale without testing them, so each check below must stay at least as
    // strict as what it needs.
    if (w.size() != 3) return expect;
    command.setting = w[1];
    command.value = w[2];
    if (w[1] == "sound" || w[1] == "music" || w[1] == "high-contrast" || w[1] == "reduced-motion") {
      if (w[2] != "on" && w[2] != "off") return w[1] + " takes on or off, not " + Word(w[2]);
      return "";
    }
    if (w[1] == "notation") {
      if (!HCPelmoraCore::ParseNotation(w[2]))
        return "notation takes short, scientific or engineering, not " + Word(w[2]);
      return "";
    }
    if (w[1] == "hud-scale") {
      // The whole word must be the number, so "100%" is refused.
      int n = 0;
      auto [end, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), n);
      if (ec != std::errc() || end != w[2].data() + w[2].size() || n < 75 || n > 150) {
        return "hud-scale takes a percent from 75 to 150, not " + Word(w[2]);
      }
      return "";
    }
    return expect + ", not " + Word(w[1]);
  }
  if (verb == "away") {
    command.kind = ScriptCommand::Kind::Away;
    if (w.size() != 2) return "away needs one time, like 'away 2h', 'away 45m' or 'away 90s'";
    // `amount` holds seconds here and money for the money command; only `kind` tells them apart.
    return ParseClockTime(w[1], command.amount);
  }
  if (verb == "dump") {
    command.kind = ScriptCommand::Kind::Dump;
    if (w.size() != 1) return "dump takes nothing after it";
    return "";
  }
  return "unknown command " + Word(verb) + " (wait, click, tap boost, money, setting, away, dump)";
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += (all.empty() ? "" : "\n") + l;
  return all;
}

}  // namespace

// These names are what ParseLine matches and what the notes print, and RunSim uses them as keys of
// its purchase counts, so renaming one changes scripts and results alike.
const char* HudButtonName(HudButton button) {
  switch (button) {
    case HudButton::AddDragon: return "add-dragon";
    case HudButton::Income: return "income";
    case HudButton::Arena: return "arena";
    case HudButton::Merge: return "merge";
    case HudButton::Play: return "play";
    case HudButton::Collect: return "collect";
    case HudButton::NextVillage: return "next-village";
    case HudButton::Settings: return "settings";
  }
  return "play";
}

// The base class is initialised before the member, so JoinLines reads `lines` before it is moved
// away.
ScriptError::ScriptError(std::vector<std::string> lines)
    : std::runtime_error(JoinLines(lines)), _lines(std::move(lines)) {}

std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& source) {
  std::vector<ScriptCommand> commands;
  std::vector<std::string> errors;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before any line is skipped, so blank lines and comments keep the numbers in step
    // with the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words = Words(line);
    // The empty test must come first, as the second one reads the first word. A '#' counts only at
    // the start of the first word: in "wait 2s # pause" it is an extra word and an error.
    if (words.empty() || words[0][0] == '#') continue;
    // A fresh command for each line, so a count or interval from an earlier tap does not carry
    // over.
    ScriptCommand command;
    command.line = number;
    if (std::string e = ParseLine(words, command); !e.empty()) {
      errors.push_back(source + ":" + std::to_string(number) + ": " + e);
    } else {
      commands.push_back(command);
    }
  }
  // One bad line is enough to return no commands at all, but only after every line has been looked
  // at.
  if (!errors.empty()) throw ScriptError(std::move(errors));
  return commands;
}

std::vector<ScriptCommand> LoadScript(const std::string& file) {
  std::string error;
  std::optional<std::string> text = ReadFile(file, kMaxScriptBytes, error);
  if (!text) throw ScriptError({file + ": " + error});
  return ParseScript(*text, file);
}

void RunScript(const std::vector<ScriptCommand>& commands, const std::string& source, GameSession& session,
               std::ostream& out, std::ostream& notes) {
  auto note = [&](const ScriptCommand& c, const std::string& what) {
    notes << source << ":" << c.line << ": note: " << what << "\n";
  };
  for (const ScriptCommand& c : commands) {
    switch (c.kind) {
      case ScriptCommand::Kind::Wait: session.Step(c.frames); break;
      case ScriptCommand::Kind::Click: {
        // While the game is still getting its scene up, a button that is not there yet (or not
        // wired yet) is waited for, at most 60 s, and the wait is told; a click then either acts
        // or is a note.
        int64_t waited = 0;
        // A button that is ready costs no frames. Once the game is no longer starting the wait
        // ends at once, so a click later in the session is tried immediately.
        while (!session.Ready(c.button) && session.Starting() && waited < kMaxButtonWaitFrames && !session.quit()) {
          session.Step(1);
          ++waited;
        }
        // Told only when the wait succeeded; otherwise the refused click below gives the note.
        if (waited > 0 && session.Ready(c.button)) {
          note(c, "waited " + std::to_string(waited) + " frames for the " + HudButtonName(c.button) + " button");
        }
        if (!session.Click(c.button)) {
          note(c, std::string("the ") + HudButtonName(c.button) + " button did not take the click");
        }
        break;
      }
      case ScriptCommand::Kind::TapBoost: {
        int taken = 0;
        // Steps only between taps: 5 taps 12 frames apart run 4 * 12 = 48 frames, and the last tap
        // is followed by none.
        for (int i = 0; i < c.taps; ++i) {
          if (i > 0) session.Step(c.tapInterval);
          taken += session.TapBoost() ? 1 : 0;
        }
        if (taken < c.taps)
          note(c, "the boost button took " + std::to_string(taken) + " of " + std::to_string(c.taps) + " taps");
        break;
      }
      case ScriptCommand::Kind::Money: session.SetMoney(c.amount); break;
      case ScriptCommand::Kind::Setting: {
        // As the player changes it on the settings screen: applied and saved at once.
        Managers::GameSettings* s = session.Settings();
        if (!s) {
          note(c, "the game has no settings");
          break;
        }
        // Meaningful only for the on/off settings, where ParseLine let through nothing but "on"
        // and "off".
        bool on = c.value == "on";
        // The names must match those ParseLine accepts; one accepted there without a branch here
        // would change nothing and give no note.
        if (c.setting == "sound")
          s->SetSound(on);
        else if (c.setting == "music")
          s->SetMusic(on);
        else if (c.setting == "high-contrast")
          s->SetHighContrast(on);
        else if (c.setting == "reduced-motion")
          s->SetReducedMotion(on);
        else if (c.setting == "notation")
          s->SetNotation(*HCPelmoraCore::ParseNotation(c.value));
        else if (c.setting == "hud-scale")
          s->SetHudScale(std::stoi(c.value));
        break;
      }
      case ScriptCommand::Kind::Away: session.MoveClock(c.amount); break;
      case ScriptCommand::Kind::Dump:
        out << session.Dump().dump() << "\n";
        // Flushed after each dump, so a program reading the output gets the line without waiting
        // for later commands.
        out.flush();
        break;
    }
  }
}

}  // namespace Pelmora::App
