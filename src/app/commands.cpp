#include "app/commands.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "app/command_line.h"
#include "app/game_content.h"
#include "app/progress_bar.h"
#include "app/save_folder.h"
#include "app/save_folder_check.h"
#include "app/script.h"
#include "app/sim.h"
#include "app/terminal_front_end.h"
#include "app/window_front_end.h"
#include "content/data_error.h"
#include "core/number_notation.h"
#include "economy/game_statistics.h"
#include "platform/log/log.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/time/time.h"

namespace Pelmora::App {

namespace fs = std::filesystem;

namespace {

SaveFolder Folder(const CommandLine& line) {
  return SaveFolder(line.saveDir ? *line.saveDir : SaveFolder::DefaultDir());
}

// The save of a game, opened for a game start (see SaveFolder::OpenForGame).
GameSave OpenSaveForGame(const CommandLine& line, const SaveLimits& limits) {
  // A file-size limit makes a save fail like a full disk instead of killing the game, so the
  // store keeps the changes and the player is told.
  std::signal(SIGXFSZ, SIG_IGN);
  return Folder(line).OpenForGame(limits);
}

// The end of a game on a save: changes still pending (a save that kept failing, or values set
// without a save) get one last try; when they cannot be written the player is told what is lost
// and the run ends with exit code 1.
int FinishGame(int code) {
  Platform::PrefsBackend& store = Platform::PrefsStore::backend();
  size_t pending = store.PendingCount();
  if (store.Flush()) return code;
  std::fprintf(stderr, "pelmora: progress is not being saved: %zu changed %s could not be written (%s) and %s lost\n",
               pending, pending == 1 ? "value" : "values", store.failure().c_str(), pending == 1 ? "is" : "are");
  return kExitFailed;
}

// Only warnings and errors of the engine log reach standard error; the game's diagnostic
// lines would drown what the commands print.
void QuietLog() {
  Platform::Log::SetSink([](const Platform::LogEntry& e) {
    if (e.level != Platform::LogLevel::Info) Platform::Log::WriteToStderr(e);
  });
}

int RunSave(const CommandLine& line) {
  SaveFolder folder = Folder(line);
  // What the game can read of a save depends on its data (arenas, levels, paths).
  auto limits = [&line] { return SaveLimitsOf(line.dataDir); };
  switch (line.saveAction) {
    case SaveAction::Export:
      for (const std::string& warning : folder.Export(line.saveFile, limits())) {
        std::fprintf(stderr, "pelmora: warning: %s (the game reads its default)\n", warning.c_str());
      }
      std::printf("pelmora: the progress in %s was written to %s\n", folder.prefsFile().c_str(), line.saveFile.c_str());
      return kExitOk;
    case SaveAction::Import:
      folder.Import(line.saveFile, limits(), line.force);
      std::printf("pelmora: the progress from %s is now the save in %s\n", line.saveFile.c_str(), folder.dir().c_str());
      return kExitOk;
    case SaveAction::Backups: {
      std::vector<fs::path> all = folder.Backups();
      if (all.empty()) {
        std::printf("no backups in %s\n", folder.backupsDir().c_str());
        return kExitOk;
      }
      for (size_t i = 0; i < all.size(); ++i) {
        std::string what;
        try {
          SaveValues values = SaveFolder::Read(all[i]);
          what = std::to_string(values.size()) + " keys";
          if (auto it = values.find("Currency");
              it != values.end() && std::holds_alternative<std::string>(it->second)) {
            what += ", money " + std::get<std::string>(it->second);
          }
          if (auto it = values.find("ARENA_LEVEL"); it != values.end() && std::holds_alternative<int32_t>(it->second)) {
            what += ", arena " + std::to_string(std::get<int32_t>(it->second) + 1);
          }
        } catch (const RunError&) {
          what = "unreadable";
        }
        std::printf("%2zu  %s  (%s)\n", i + 1, all[i].filename().c_str(), what.c_str());
      }
      return kExitOk;
    }
    case SaveAction::Restore:
      folder.Restore(line.backupNumber, limits());
      std::printf("pelmora: backup %d is now the save in %s\n", line.backupNumber, folder.dir().c_str());
      return kExitOk;
  }
  return kExitOk;
}

// 2026-01-01 00:00 UTC, in seconds since 1970.
constexpr double kScriptClockStart = 1767225600;

// With a window that takes a picture (--screenshot), the picture is taken where the script ends.
int RunScriptCommand(const CommandLine& line, WindowFrontEnd* window) {
  std::vector<ScriptCommand> commands = LoadScript(line.scriptFile.string());
  SaveLimits limits;
  SceneSetup setup = GameScenes(line.dataDir, line.saveDir ? &limits : nullptr);
  GameSave save;
  if (line.saveDir) save = OpenSaveForGame(line, limits);
  QuietLog();
  // A script on the in-memory store runs on a clock of its own, so that its dumps repeat: a fixed
  // date plus the game's real time (`away` moves it). On a save folder, the system clock, and its
  // analytics go to the folder's event log, as `play` does.
  std::function<double()> clock;
  if (!line.saveDir) clock = [] { return kScriptClockStart + Platform::Time::unscaledTime(); };
  fs::path eventLog = line.saveDir ? Folder(line).dir() / "analytics.jsonl" : fs::path();
  GameSession session(setup,
                      SessionOptions{line.seed, std::move(save.store), eventLog, std::move(clock), line.settings});
  RunScript(commands, line.scriptFile.string(), session, std::cout, std::cerr);
  int code = kExitOk;
  if (window) {
    code = window->Play(session);
  } else {
    // The end of a script is a clean quit: a merge under way completes in the save.
    session.Quit();
  }
  return line.saveDir ? FinishGame(code) : code;
}

int RunPlay(const CommandLine& line, WindowFrontEnd* window) {
  StopSignals signals;
  SaveLimits limits;
  SceneSetup setup = GameScenes(line.dataDir, &limits);
  if (window) {
    std::string whyNot;
    if (window->WantsWindow(whyNot)) {
      GameSave save;
      try {
        if (!window->InMemory() || line.saveDir) save = OpenSaveForGame(line, limits);
      } catch (const RunError& e) {
        window->ShowError(e.what());
        throw;
      }
      QuietLog();
      GameSession session(setup,
                          SessionOptions{line.seed,
                                         std::move(save.store),
                                         window->InMemory() ? fs::path() : Folder(line).dir() / "analytics.jsonl",
                                         {},
                                         line.settings});
      int code = window->Play(session);
      return save.lock.held() ? FinishGame(code) : code;
    }
    if (!whyNot.empty()) std::fprintf(stderr, "pelmora: %s; playing in the terminal\n", whyNot.c_str());
  }
  GameSave save = OpenSaveForGame(line, limits);
  bool interactive = IsTerminal(stdin) && IsTerminal(stdout);
  TerminalOptions terminal;
  const char* term = std::getenv("TERM");
  terminal.plain = line.plain || (term && std::string(term) == "dumb");
  // Keys pressed while the game loads are kept: the terminal takes them from now on.
  if (interactive) terminal.keys = std::make_shared<RawTerminal>();
  QuietLog();
  GameSession session(
      setup,
      SessionOptions{line.seed, std::move(save.store), Folder(line).dir() / "analytics.jsonl", {}, line.settings});
  return FinishGame(PlayRealTime(session, interactive, terminal));
}

// The statistics of the save, read without opening a game (and without touching the save).
int RunStats(const CommandLine& line) {
  SaveFolder folder = Folder(line);
  if (!folder.HasSave()) {
    std::printf("no save in %s: no statistics yet\n", folder.dir().c_str());
    return kExitOk;
  }
  SaveValues values = SaveFolder::Read(folder.prefsFile());
  Economy::GameStatistics stats;
  if (auto it = values.find(Economy::kStatisticsKey); it != values.end()) {
    if (!std::holds_alternative<std::string>(it->second)) {
      throw RunError(folder.prefsFile().string() + ": " + Economy::kStatisticsKey + " is not a text");
    }
    try {
      stats = Economy::GameStatistics::Decode(std::get<std::string>(it->second));
    } catch (const std::invalid_argument& e) {
      throw RunError(folder.prefsFile().string() + ": " + e.what());
    }
  }
  if (auto it = values.find(Managers::kNotationKey);
      it != values.end() && std::holds_alternative<int32_t>(it->second)) {
    if (auto n = HCPelmoraCore::NotationFromInt(std::get<int32_t>(it->second)))
      HCPelmoraCore::MoneyText::setNotation(*n);
  }
  if (line.settings.notation) HCPelmoraCore::MoneyText::setNotation(*line.settings.notation);
  for (const auto& [label, value] : stats.Lines()) std::printf("%-16s %s\n", (label + ":").c_str(), value.c_str());
  return kExitOk;
}

int RunCheckData(const CommandLine& line) {
  std::vector<std::string> faults = CheckGameData(line.dataDir);
  for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
  if (!faults.empty()) return kExitUsage;
  std::printf("pelmora: the data is sound\n");
  return kExitOk;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, WindowFrontEnd* window) {
  try {
    std::vector<std::string> rest = window ? window->TakeOptions(args) : args;
    CommandLine line = ParseCommandLine(rest);
    bool windowOptions = rest.size() != args.size();
    bool scriptPicture = line.command == Command::Script && window && window->TakesPictureOnly();
    if (windowOptions && !scriptPicture && line.command != Command::Play && line.command != Command::Help &&
        line.command != Command::Version) {
      throw UsageError("the window's options go with playing, or --screenshot with a script");
    }
    switch (line.command) {
      case Command::Help:
        std::cout << UsageText();
        if (window) std::cout << "\nWindow (pelmora [play]):\n" << window->Help();
        return kExitOk;
      case Command::Version: std::cout << "pelmora " << PELMORA_VERSION << "\n"; return kExitOk;
      case Command::Save: return RunSave(line);
      case Command::Script: return RunScriptCommand(line, windowOptions ? window : nullptr);
      case Command::Sim:
        if (line.saveDir) throw UsageError("sim plays in memory and never touches a save; drop --save-dir");
        QuietLog();
        return RunSimCommand(GameScenes(line.dataDir), line);
      case Command::CheckData: return RunCheckData(line);
      case Command::Stats: return RunStats(line);
      case Command::Play: return RunPlay(line, window);
    }
    return kExitOk;
  } catch (const Content::DataError& e) {
    for (const std::string& l : e.faults()) std::fprintf(stderr, "%s\n", l.c_str());
    return kExitUsage;
  } catch (const ScriptError& e) {
    for (const std::string& l : e.lines()) std::fprintf(stderr, "%s\n", l.c_str());
    return kExitUsage;
  } catch (const UsageError& e) {
    // One line a fault.
    std::string lines = e.what();
    for (size_t at = 0, end; at <= lines.size(); at = end + 1) {
      end = std::min(lines.find('\n', at), lines.size());
      std::fprintf(stderr, "pelmora: %s\n", lines.substr(at, end - at).c_str());
    }
    return kExitUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelmora: %s\n", e.what());
    return kExitFailed;
  }
}

}  // namespace Pelmora::App
