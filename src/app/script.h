#pragma once
// Scripted sessions: a text file of commands, one a line, run against a headless game.
//
//   wait 2.5s | wait 120f             let the game run (seconds are rounded to whole 1/60 s frames)
//   click add-dragon|income|arena|merge|play|next-village|collect|settings   (waits while the game starts)
//   tap boost [N] [every 0.2s|12f]    N taps (1), the given time apart (0.2 s); no wait after the last
//   money AMOUNT                      sets the money to AMOUNT
//   setting NAME VALUE                changes a setting as the player would (saved at once):
//                                     sound|music|high-contrast|reduced-motion on|off,
//                                     notation short|scientific|engineering, hud-scale 75..150
//   away 2h | away 45m | away 90s     moves the wall clock ahead (the game notices at its next frame)
//   dump                              prints the game's state as one JSON line
//
// Blank lines and lines starting with '#' are skipped.

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace Pelmora::App {

class GameSession;

// The buttons a script (and the terminal and the bot) can press.
enum class HudButton { AddDragon, Income, Arena, Merge, Play, NextVillage, Collect, Settings };
// The script's name of a button ("add-dragon", ...).
const char* HudButtonName(HudButton button);

struct ScriptCommand {
  enum class Kind { Wait, Click, TapBoost, Money, Setting, Dump, Away };
  Kind kind = Kind::Dump;
  int line = 0;                        // line number in the file, from 1
  int64_t frames = 0;                  // Wait: frames to run
  HudButton button = HudButton::Play;  // Click
  int taps = 1;                        // TapBoost: how many; 1
  int64_t tapInterval = 12;            // TapBoost: frames between taps; 12 (0.2 s)
  double amount = 0;                   // Money: the new amount; Away: seconds to move the clock
  std::string setting, value;          // Setting: its name and value, as written
};

// Every fault of a script, one "FILE:LINE: what is wrong" line each.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(std::vector<std::string> lines);
  const std::vector<std::string>& lines() const { return _lines; }

 private:
  std::vector<std::string> _lines;
};

// Parses a script's text; `source` names it in the messages. Throws ScriptError listing every
// bad line.
std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& source);
// Reads and parses the file. Throws ScriptError (also when the file cannot be read).
std::vector<ScriptCommand> LoadScript(const std::string& file);

// Runs `commands` against `session`; dumps go to `out`, one JSON object a line, notes (a
// click that the button did not take) to `notes` as "FILE:LINE: note: ...".
void RunScript(const std::vector<ScriptCommand>& commands, const std::string& source, GameSession& session,
               std::ostream& out, std::ostream& notes);

}  // namespace Pelmora::App
