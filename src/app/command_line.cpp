/*
 * Turns the program's arguments into one CommandLine, or throws UsageError at the first fault it
 * meets. ParseCommandLine works in two passes: a loop reads every option and gathers the other
 * arguments as words, then the first word picks the command and the rest become its operands.
 * Because options may stand before or after the command, checks that tie an option to a command
 * wait until the command is known. The small parsers above it each take one text, check all of it
 * and name the option in their error.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/game_content.h"

namespace Pelmora::App {

namespace {

// Written by hand beside the parser: the defaults repeat the initial values in CommandLine and the
// HUD range repeats the limits in GameSettings, so a change there needs a change here too.
const std::string kUsage =
    "Usage: pelmora [play] [options]\n"
    "       pelmora sim [--hours H] [--bot greedy|idle|tapper] [--runs N] [--jobs J] [--out DIR] [options]\n"
    "       pelmora sim merge DIR... [--out DIR]\n"
    "       pelmora script FILE [options]\n"
    "       pelmora save export FILE | import FILE [--force] | backups | restore N [options]\n"
    "       pelmora check-data [--data-dir DIR]\n"
    "       pelmora stats [--save-dir DIR]\n"
    "\n"
    "Pelmora, an idle merge game: dragons fly their paths over a village and pay\n"
    "their tier's income at every money point they pass.\n"
    "\n"
    "Commands:\n"
    "  play        the game in real time (the default): a small screen on a terminal,\n"
    "              keys d add dragon, i income, a arena, m merge, space boost tap,\n"
    "              p play from the menu, n next village, c collect the time away,\n"
    "              s settings, h help, t statistics, q quit;\n"
    "              headless without a terminal\n"
    "  sim         plays the game headless as fast as it can with a bot, from a new game in\n"
    "              memory, and writes timeline.csv, summary.json and chart.svg to --out;\n"
    "              sim merge combines the --out folders of the shards of one sim\n"
    "  script      runs a session from a file of commands, one a line: wait 2.5s, wait 120f,\n"
    "              click add-dragon|income|arena|merge|play|next-village|collect|settings,\n"
    "              tap boost [N] [every 0.2s], money AMOUNT, setting NAME VALUE, away 2h,\n"
    "              dump (prints the game's state as one JSON line)\n"
    "  save        export the progress as JSON, import it, list the backups, restore one\n"
    "  check-data  reports every fault in the authored data files\n"
    "  stats       prints the statistics kept in the save\n"
    "\n"
    "Options:\n"
    "  --save-dir DIR  the save folder (default $XDG_DATA_HOME/pelmora or ~/.local/share/pelmora);\n"
    "                  sim never touches a save, script only when this is given\n"
    "  --data-dir DIR  read the authored data files from DIR instead of the built-in ones\n"
    "  --force         save import: take a file that holds no progress (it starts the game anew)\n"
    "  --seed N        the seed of the game's random generator (default 1)\n"
    "  --hours H       sim: simulated hours per run (default 1)\n"
    "  --bot B         sim: greedy (default), idle (never taps the boost) or tapper (always taps)\n"
    "  --runs N        sim: runs with seeds N, N+1, ... (default 1)\n"
    "  --jobs J        sim: runs at once, as separate processes (default: one per core)\n"
    "  --out DIR       sim: where the results go (default sim-out)\n"
    "  --check-pacing  sim: the greedy, idle and tapper bots through every village; exit 1\n"
    "                  with the failing figures when a pacing goal is missed\n"
    "  --set F:K=V     sim: data file F's field K set to V for the runs (repeatable)\n"
    "  --sweep F:K=V1,V2,...  sim: the runs once per value, a summary row and chart for each\n"
    "  --shard I/N     sim: only the I-th of N slices of the runs (merge them with sim merge)\n"
    "  --fast          sim: jumps over the bot's waits for a price with the income model instead\n"
    "                  of stepping every frame\n"
    "  --compare       sim --fast: plays the frame-exact run too and writes how far apart the\n"
    "                  purchases of the two came into summary.json\n"
    "  --notation N    short (default), scientific or engineering money texts, this run only\n"
    "  --hud-scale P   the HUD's size in percent, 75 to 150, this run only\n"
    "  --high-contrast[=on|off]   a high-contrast HUD, this run only\n"
    "  --reduced-motion[=on|off]  no screen shake or bob, announcers do not rise, this run only\n"
    "  --sound on|off, --music on|off   the sound and music switches, this run only\n"
    "  --plain         the terminal screen as plain lines, without cursor control (so is TERM=dumb)\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Exit codes: 0 done, 1 failed while running, 2 a usage or data error.\n";

// One option that takes a value: "--name value" or "--name=value".
struct Cursor {
  // Held by reference, so the vector must outlive the cursor; ParseCommandLine keeps both within
  // one call.
  const std::vector<std::string>& args;
  // The argument being read. TakeValue moves it on to a value it consumes, so the loop's own
  // increment then steps past option and value together.
  size_t i = 0;
};

// Prefers the text after '='; without one it consumes the next argument as it stands, even when
// that begins with dashes. An empty inline value is refused here, but an empty separate argument
// is passed on, and the parser of that option has to deal with it.
std::string TakeValue(Cursor& c, const std::string& name, const std::optional<std::string>& inlineValue) {
  if (inlineValue) {
    if (inlineValue->empty()) throw UsageError(name + " needs a value");
    return *inlineValue;
  }
  // For `sim --runs`, i is 1 and the size 2, so there is no next argument to read.
  if (c.i + 1 >= c.args.size()) throw UsageError(name + " needs a value");
  return c.args[++c.i];
}

// Takes the text only when from_chars consumed it to the end, so "12x", "", " 5" and "+5" are
// refused. A number too large for int64_t also sets ec and is reported as no whole number rather
// than as out of range. Both bounds are inclusive. Callers cast the result to int, so the bounds
// they pass must fit one.
int64_t ParseInteger(const std::string& name, const std::string& text, int64_t min, int64_t max) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw UsageError(name + " needs a whole number, not '" + text + "'");
  }
  if (value < min || value > max) {
    throw UsageError(name + " must be between " + std::to_string(min) + " and " + std::to_string(max) + ", not " +
                     text);
  }
  return value;
}

// Kept apart from ParseInteger because a seed may use the full unsigned 64-bit range, whose upper
// half int64_t cannot hold. Reading into an unsigned type also refuses a minus sign.
uint64_t ParseSeed(const std::string& text) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw UsageError("--seed needs a whole number from 0 to 18446744073709551615, not '" + text + "'");
  }
  return value;
}

// Fractions and exponents are accepted: "0.5" is half an hour, "1e3" a thousand.
double ParseHours(const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "nan" and "inf" as numbers. NaN has to be stopped here, since both
  // comparisons of the range check below are false for it and would let it through.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw UsageError("--hours needs a number, not '" + text + "'");
  }
  if (value <= 0 || value > 10000) throw UsageError("--hours must be above 0 and at most 10000, not " + text);
  return value;
}

// Takes the same words that BotName gives back; a new kind needs both.
BotKind ParseBot(const std::string& text) {
  if (text == "greedy") return BotKind::Greedy;
  if (text == "idle") return BotKind::Idle;
  if (text == "tapper") return BotKind::Tapper;
  throw UsageError("--bot must be greedy, idle or tapper, not '" + text + "'");
}

// The empty check matters for the form with a separate argument, such as `--out ""`, which
// TakeValue lets pass.
std::filesystem::path ParsePath(const std::string& name, const std::string& text) {
  if (text.empty()) throw UsageError(name + " needs a value");
  return text;
}

// For options whose value is optional: the bare name means on. Only an inline value counts, so in
// `--high-contrast off` the "off" is not consumed and becomes a word, here the command, which is
// then unknown. `--high-contrast=off` is the form that switches it off.
bool ParseSwitch(const std::string& name, const std::optional<std::string>& value) {
  if (!value || *value == "on") return true;
  if (*value == "off") return false;
  throw UsageError(name + " takes on or off, not '" + *value + "'");
}

// For options that must have a value; unlike ParseSwitch it gets its text from TakeValue, so
// `--sound off` and `--sound=off` both work.
bool ParseOnOff(const std::string& name, const std::string& value) {
  if (value == "on") return true;
  if (value == "off") return false;
  throw UsageError(name + " needs on or off, not '" + value + "'");
}

// The options that are refused with any command but sim. A new sim option must be listed here as
// well as in the loop, or other commands would accept it and ignore it. --seed is absent because
// play and script use it too.
bool IsSimOption(const std::string& name) {
  return name == "--hours" || name == "--bot" || name == "--runs" || name == "--jobs" || name == "--out" ||
         name == "--check-pacing" || name == "--set" || name == "--sweep" || name == "--shard" || name == "--fast" ||
         name == "--compare";
}

}  // namespace

const char* BotName(BotKind bot) {
  switch (bot) {
    case BotKind::Greedy: return "greedy";
    case BotKind::Idle: return "idle";
    case BotKind::Tapper: return "tapper";
  }
  // Reached only by a value that is none of the enumerators; the switch returns for each of those.
  return "greedy";
}

// The reference is to a constant of this file and stays valid while the program runs.
const std::string& UsageText() { return kUsage; }

// An option repeated on the line overwrites its earlier value, except --set, which adds up, and
// --sweep, which may come once.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  std::vector<std::string> words;  // the command and its operands, in order
  // Names of the sim options met, in the order given; judged at the end, when the command is
  // known.
  std::vector<std::string> simOptions;
  bool help = false;
  bool version = false;
  Cursor c{args};
  for (; c.i < args.size(); ++c.i) {
    const std::string& arg = args[c.i];
    // The empty argument, "-" and "--" count as words, as does anything without a leading dash.
    // "--" does not end the options: those after it are still read as options.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
      // Single-dash forms such as "-h" or "-5" are refused, so no operand can begin with one dash
      // and more text.
      if (arg.size() > 1 && arg[0] == '-' && arg != "--") throw UsageError("unknown option '" + arg + "'; try --help");
      words.push_back(arg);
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // Splits at the first '=' only, so a value may hold more of them: `--set=F:K=V` gives the name
    // "--set" and the value "F:K=V".
    if (size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    if (name == "--help" || name == "--version") {
      if (inlineValue) throw UsageError(name + " takes no value");
      (name == "--help" ? help : version) = true;
    } else if (name == "--force") {
      if (inlineValue) throw UsageError(name + " takes no value");
      line.force = true;
    } else if (name == "--save-dir") {
      line.saveDir = ParsePath(name, TakeValue(c, name, inlineValue));
    } else if (name == "--data-dir") {
      line.dataDir = ParsePath(name, TakeValue(c, name, inlineValue));
    } else if (name == "--seed") {
      line.seed = ParseSeed(TakeValue(c, name, inlineValue));
      // The default seed is 1 too, so the value alone could not tell `--seed 1` from no option.
      line.seedGiven = true;
    } else if (name == "--notation") {
      std::string value = TakeValue(c, name, inlineValue);
      line.settings.notation = HCPelmoraCore::ParseNotation(value);
      if (!line.settings.notation)
        throw UsageError("--notation must be short, scientific or engineering, not '" + value + "'");
    } else if (name == "--hud-scale") {
      std::string value = TakeValue(c, name, inlineValue);
      // One trailing percent sign is allowed: "125%" becomes "125". A lone "%" becomes empty and
      // ParseInteger refuses it.
      if (!value.empty() && value.back() == '%') value.pop_back();
      line.settings.hudScale = static_cast<int>(
          ParseInteger(name, value, Managers::GameSettings::kMinHudScale, Managers::GameSettings::kMaxHudScale));
    } else if (name == "--high-contrast") {
      line.settings.highContrast = ParseSwitch(name, inlineValue);
    } else if (name == "--reduced-motion") {
      line.settings.reducedMotion = ParseSwitch(name, inlineValue);
    } else if (name == "--sound") {
      line.settings.sound = ParseOnOff(name, TakeValue(c, name, inlineValue));
    } else if (name == "--music") {
      line.settings.music = ParseOnOff(name, TakeValue(c, name, inlineValue));
    } else if (name == "--plain") {
      if (inlineValue) throw UsageError("--plain takes no value");
      line.plain = true;
    } else if (name == "--hours") {
      line.hours = ParseHours(TakeValue(c, name, inlineValue));
    } else if (name == "--bot") {
      line.bot = ParseBot(TakeValue(c, name, inlineValue));
    } else if (name == "--runs") {
      line.runs = static_cast<int>(ParseInteger(name, TakeValue(c, name, inlineValue), 1, 1000));
    } else if (name == "--jobs") {
      line.jobs = static_cast<int>(ParseInteger(name, TakeValue(c, name, inlineValue), 1, 256));
    } else if (name == "--out") {
      line.out = ParsePath(name, TakeValue(c, name, inlineValue));
    } else if (name == "--check-pacing") {
      if (inlineValue) throw UsageError(name + " takes no value");
      line.checkPacing = true;
    } else if (name == "--fast" || name == "--compare") {
      if (inlineValue) throw UsageError(name + " takes no value");
      (name == "--fast" ? line.fast : line.compare) = true;
    } else if (name == "--set") {
      // The text is stored as given, in the order of the line; whatever ParseDataOverride returns
      // is not kept.
      line.sets.push_back(TakeValue(c, name, inlineValue));
      ParseDataOverride(name, line.sets.back());
    } else if (name == "--sweep") {
      // A sweep already stored shows by its text being non-empty.
      if (!line.sweep.empty()) throw UsageError("--sweep is given once (one field, its values separated by commas)");
      line.sweep = TakeValue(c, name, inlineValue);
      ParseDataOverride(name, line.sweep);
    } else if (name == "--shard") {
      std::string text = TakeValue(c, name, inlineValue);
      size_t slash = text.find('/');
      if (slash == std::string::npos) throw UsageError("--shard needs I/N (for example 2/8), not '" + text + "'");
      // The count is read first because it bounds the index: "2/8" gives count 8, then index 2
      // within 1 to 8, while "9/8" fails. Only the first slash splits, so "2/8/3" fails on "8/3".
      line.shardCount = static_cast<int>(ParseInteger(name, text.substr(slash + 1), 1, 100000));
      line.shardIndex = static_cast<int>(ParseInteger(name, text.substr(0, slash), 1, line.shardCount));
    } else {
      throw UsageError("unknown option '" + name + "'; try --help");
    }
    // Reached only by options the chain above knows; an unknown one has thrown by now.
    if (IsSimOption(name)) simOptions.push_back(name);
  }

  // Tested after the loop, so a faulty option still throws beside --help. Help wins over --version
  // and ignores the words, and both return before the checks that tie options to commands.
  if (help) {
    line.command = Command::Help;
    return line;
  }
  if (version) {
    // A command beside it is fine (`save --version`); a word that is none is a mistake.
    static const std::string kCommands[] = {"play", "sim", "script", "check-data", "save"};
    if (!words.empty() && std::find(std::begin(kCommands), std::end(kCommands), words.front()) == std::end(kCommands)) {
      throw UsageError("--version takes no argument, not '" + words.front() + "'");
    }
    line.command = Command::Version;
    return line;
  }

  std::string command = words.empty() ? "play" : words.front();
  // The empty case is separate because size() - 1 would wrap round to a huge unsigned number.
  size_t operands = words.empty() ? 0 : words.size() - 1;
  auto noOperands = [&] {
    if (operands > 0) throw UsageError("'" + command + "' takes no argument '" + words[1] + "'; try --help");
  };
  if (command == "play") {
    line.command = Command::Play;
    noOperands();
  } else if (command == "sim") {
    line.command = Command::Sim;
    if (operands > 0) {
      if (words[1] != "merge")
        throw UsageError("'sim' takes no argument '" + words[1] + "' (but sim merge DIR...); try --help");
      // "merge" is itself an operand, so at least two are needed. `sim merge a b` has three, and
      // the folders start at words[2].
      if (operands < 2) throw UsageError("sim merge needs the output folders of the shards");
      line.simMerge = true;
      for (size_t i = 2; i < words.size(); ++i) line.mergeDirs.emplace_back(words[i]);
    }
  } else if (command == "script") {
    line.command = Command::Script;
    if (operands == 0) throw UsageError("script needs a FILE; try --help");
    if (operands > 1) throw UsageError("script takes one FILE, not also '" + words[2] + "'");
    line.scriptFile = words[1];
  } else if (command == "check-data") {
    line.command = Command::CheckData;
    noOperands();
  } else if (command == "stats") {
    line.command = Command::Stats;
    noOperands();
  } else if (command == "save") {
    line.command = Command::Save;
    if (operands == 0) throw UsageError("save needs export FILE, import FILE, backups or restore N");
    const std::string& action = words[1];
    // How many operands the action allows, itself included: 1 for backups, 2 for those with a FILE
    // or a number. For `save restore 2 x` there are 3 operands against 2, and words[3], the "x",
    // is the one named in the error.
    size_t expected = 1;
    if (action == "export" || action == "import") {
      line.saveAction = action == "export" ? SaveAction::Export : SaveAction::Import;
      if (operands < 2) throw UsageError("save " + action + " needs a FILE");
      // Passing the action as the name makes an empty FILE read as a fault of "save export" or
      // "save import".
      line.saveFile = ParsePath("save " + action, words[2]);
      expected = 2;
    } else if (action == "backups") {
      line.saveAction = SaveAction::Backups;
    } else if (action == "restore") {
      line.saveAction = SaveAction::Restore;
      if (operands < 2) throw UsageError("save restore needs the number N of a backup (see save backups)");
      line.backupNumber = static_cast<int>(ParseInteger("save restore", words[2], 1, 1000));
      expected = 2;
    } else {
      throw UsageError("save needs export FILE, import FILE, backups or restore N, not '" + action + "'");
    }
    if (operands > expected)
      throw UsageError("save " + action + " takes no further argument '" + words[expected + 1] + "'");
  } else {
    throw UsageError("unknown command '" + command + "'; try --help");
  }
  // The command must be tested before saveAction counts, since saveAction has a default value even
  // when the command is not save.
  if (line.force && !(line.command == Command::Save && line.saveAction == SaveAction::Import)) {
    throw UsageError("--force belongs to save import");
  }
  // Names the first such option on the line: `play --runs 3 --fast` complains of --runs.
  if (line.command != Command::Sim && !simOptions.empty()) {
    throw UsageError(simOptions.front() + " belongs to sim, not to " + command);
  }
  // Only sim gets here with --compare set, as the check above has refused it elsewhere.
  if (line.compare && !line.fast) throw UsageError("--compare goes with --fast");
  return line;
}

}  // namespace Pelmora::App
