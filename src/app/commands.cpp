#include "app/commands.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/command_line.h"
#include "app/game_content.h"
#include "app/progress_bar.h"
#include "app/save_folder.h"
#include "app/script.h"
#include "app/sim.h"
#include "app/terminal_front_end.h"
#include "app/window_front_end.h"
#include "content/data_error.h"
#include "core/number_notation.h"
#include "economy/game_statistics.h"
#include "platform/log/log.h"
#include "platform/prefs/sqlite_prefs.h"

namespace Pelmora::App {

namespace fs = std::filesystem;

namespace {

SaveFolder Folder(const CommandLine& line) { return SaveFolder(line.saveDir ? *line.saveDir : SaveFolder::DefaultDir()); }

// The file store of the save folder, opened for a game start: the save is backed up first. A
// save that cannot be read is not backed up; the store moves it aside and starts anew.
std::unique_ptr<Platform::PrefsBackend> OpenSaveForGame(const CommandLine& line) {
  SaveFolder folder = Folder(line);
  bool readable = true;
  if (folder.HasSave()) {
    try {
      SaveFolder::Read(folder.prefsFile());
    } catch (const RunError& e) {
      readable = false;
      Platform::Log::Warning(std::string("No backup at this start: ") + e.what());
    }
  }
  if (readable) folder.Backup();
  try {
    return std::make_unique<Platform::SqlitePrefs>(folder.prefsFile());
  } catch (const std::runtime_error& e) {
    throw RunError(e.what());
  }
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
  switch (line.saveAction) {
    case SaveAction::Export:
      folder.Export(line.saveFile);
      std::printf("pelmora: the progress in %s was written to %s\n", folder.prefsFile().c_str(), line.saveFile.c_str());
      return kExitOk;
    case SaveAction::Import:
      folder.Import(line.saveFile);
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
          if (auto it = values.find("Currency"); it != values.end() && std::holds_alternative<std::string>(it->second)) {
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
      folder.Restore(line.backupNumber);
      std::printf("pelmora: backup %d is now the save in %s\n", line.backupNumber, folder.dir().c_str());
      return kExitOk;
  }
  return kExitOk;
}

// With a window that takes a picture (--screenshot), the picture is taken where the script ends.
int RunScriptCommand(const CommandLine& line, WindowFrontEnd* window) {
  std::vector<ScriptCommand> commands = LoadScript(line.scriptFile.string());
  SceneSetup setup = GameScenes(line.dataDir);
  std::unique_ptr<Platform::PrefsBackend> store;
  if (line.saveDir) store = OpenSaveForGame(line);
  QuietLog();
  GameSession session(setup, SessionOptions{line.seed, std::move(store), {}, line.settings});
  RunScript(commands, line.scriptFile.string(), session, std::cout, std::cerr);
  if (window) return window->Play(session);
  return kExitOk;
}

int RunPlay(const CommandLine& line, WindowFrontEnd* window) {
  StopSignals signals;
  SceneSetup setup = GameScenes(line.dataDir);
  if (window) {
    std::string whyNot;
    if (window->WantsWindow(whyNot)) {
      std::unique_ptr<Platform::PrefsBackend> store;
      if (!window->InMemory() || line.saveDir) store = OpenSaveForGame(line);
      QuietLog();
      GameSession session(setup, SessionOptions{line.seed, std::move(store),
                                                window->InMemory() ? fs::path() : Folder(line).dir() / "analytics.jsonl",
                                                line.settings});
      return window->Play(session);
    }
    if (!whyNot.empty()) std::fprintf(stderr, "pelmora: %s; playing in the terminal\n", whyNot.c_str());
  }
  std::unique_ptr<Platform::PrefsBackend> store = OpenSaveForGame(line);
  bool interactive = IsTerminal(stdin) && IsTerminal(stdout);
  TerminalOptions terminal;
  const char* term = std::getenv("TERM");
  terminal.plain = line.plain || (term && std::string(term) == "dumb");
  // Keys pressed while the game loads are kept: the terminal takes them from now on.
  if (interactive) terminal.keys = std::make_shared<RawTerminal>();
  QuietLog();
  GameSession session(setup, SessionOptions{line.seed, std::move(store), Folder(line).dir() / "analytics.jsonl",
                                            line.settings});
  return PlayRealTime(session, interactive, terminal);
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
  if (auto it = values.find(Managers::kNotationKey); it != values.end() && std::holds_alternative<int32_t>(it->second)) {
    if (auto n = HCPelmoraCore::NotationFromInt(std::get<int32_t>(it->second))) HCPelmoraCore::MoneyText::setNotation(*n);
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
      case Command::Version:
        std::cout << "pelmora " << PELMORA_VERSION << "\n";
        return kExitOk;
      case Command::Save:
        return RunSave(line);
      case Command::Script:
        return RunScriptCommand(line, windowOptions ? window : nullptr);
      case Command::Sim:
        if (line.saveDir) throw UsageError("sim plays in memory and never touches a save; drop --save-dir");
        QuietLog();
        return RunSimCommand(GameScenes(line.dataDir), line);
      case Command::CheckData:
        return RunCheckData(line);
      case Command::Stats:
        return RunStats(line);
      case Command::Play:
        return RunPlay(line, window);
    }
    return kExitOk;
  } catch (const Content::DataError& e) {
    for (const std::string& l : e.faults()) std::fprintf(stderr, "%s\n", l.c_str());
    return kExitUsage;
  } catch (const ScriptError& e) {
    for (const std::string& l : e.lines()) std::fprintf(stderr, "%s\n", l.c_str());
    return kExitUsage;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "pelmora: %s\n", e.what());
    return kExitUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelmora: %s\n", e.what());
    return kExitFailed;
  }
}

}  // namespace Pelmora::App
