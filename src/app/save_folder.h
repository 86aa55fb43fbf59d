#pragma once
// The save folder: the progress file prefs.db, its lock, its backups and the progress as
// readable JSON.
//
// Its promises, each with what can still be lost (the store's own are in sqlite_prefs.h):
//
// - One game per folder. A game holds the folder's lock (SaveFolderLock) for its whole life; a
//   second game, an import and a restore are refused while it runs and name its process. The
//   kernel drops the lock on any exit, so a killed game never blocks the next start. Not covered:
//   a copy of the folder on a file system without advisory locks (some network mounts), or
//   another program writing prefs.db.
// - A backup at every start, before the game writes anything: an SQLite online backup into
//   backups/, named by the time it was made (prefs-YYYYMMDD-HHMMSS-NNN.db, so names sort from
//   oldest to newest), written under a temporary name and renamed when whole, so a kill half-way
//   leaves no partial backup among the kept ones. The newest kKeptBackups are kept. Lost: what
//   lies more than kKeptBackups starts back.
// - Nothing the game cannot read goes in. Import and restore check every value against what the
//   game reads (save_folder_check.h) and refuse a file with any fault, listing all of them; the
//   save is then untouched. Both back the current save up first and replace it in one step.
// - Nothing the game cannot read is silently overwritten. At a start such values are named in
//   the log and the save as it was is copied aside (prefs.db.unreadable-<time>) before the game
//   reads their defaults and saves over them; dragon counts beyond the paths are cut down.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/prefs/prefs_store.h"

namespace Pelmora::App {

// One value of the progress: an integer or a text, as the prefs store keeps them.
using SaveValue = Platform::PrefsValue;
using SaveValues = std::map<std::string, SaveValue>;

// The lock of a save folder: an advisory lock (flock) on its file `lock`, held for the whole
// life of a game so that no second game and no import or restore writes the same save. The
// kernel releases it on any exit of the process, a kill or a crash included, so a stale lock
// file never blocks a start. The holder writes its process id into the file for the message of
// whoever finds the folder taken. Moves; releases when destroyed.
class SaveFolderLock {
 public:
  SaveFolderLock() = default;  // holds nothing
  SaveFolderLock(SaveFolderLock&& other) noexcept : _fd(other._fd) { other._fd = -1; }
  SaveFolderLock& operator=(SaveFolderLock&& other) noexcept;
  ~SaveFolderLock();

  bool held() const { return _fd >= 0; }

 private:
  friend class SaveFolder;
  explicit SaveFolderLock(int fd) : _fd(fd) {}
  int _fd = -1;
};

struct SaveLimits;

// The save of a running game: the folder's lock, held for the game's whole life, and the store.
struct GameSave {
  SaveFolderLock lock;
  std::unique_ptr<Platform::PrefsBackend> store;
};

class SaveFolder {
 public:
  // Backups kept beside the save; 10.
  static constexpr size_t kKeptBackups = 10;
  // Largest progress file that import reads, bytes; 16 MiB.
  static constexpr uintmax_t kMaxImportBytes = 16u << 20;

  explicit SaveFolder(std::filesystem::path dir);
  // $XDG_DATA_HOME/pelmora, else ~/.local/share/pelmora. Throws RunError when neither is set.
  static std::filesystem::path DefaultDir();

  const std::filesystem::path& dir() const { return _dir; }
  std::filesystem::path prefsFile() const { return _dir / "prefs.db"; }
  std::filesystem::path backupsDir() const { return _dir / "backups"; }
  std::filesystem::path lockFile() const { return _dir / "lock"; }
  bool HasSave() const;

  // Takes the folder's lock (making the folder when it is missing). Throws RunError when another
  // process holds it ("... is in use by the game of process 1234 ..."; `what` says what was
  // refused) or the lock file cannot be made.
  SaveFolderLock Lock(const std::string& what) const;

  // Opens the save for a game: locks the folder (RunError when another game holds it), backs the
  // save up, opens the file store and checks its values under `limits`. Values the game cannot
  // use are logged, one warning each, and the save as it was is kept aside (KeepAside) before
  // the game can overwrite them; dragon counts beyond what the paths hold are cut down and saved.
  // A save that cannot be read is not backed up; the store moves it aside and starts anew. A
  // failure of the moment throws RunError and leaves every file as it was.
  GameSave OpenForGame(const SaveLimits& limits);
  // Copies the save into backups/ and drops the oldest beyond kKeptBackups. Returns the new
  // backup; empty when there is no save yet. Throws RunError when the save cannot be read or
  // the copy cannot be written (nothing is left half-written).
  std::filesystem::path Backup();
  // Copies the save beside it as prefs.db.unreadable-YYYYMMDD-HHMMSS (the name the store gives a
  // file it cannot read), for values the game cannot use; returns the copy. Throws RunError.
  std::filesystem::path KeepAside() const;
  // The backups, newest first (number 1 of restore is the first).
  std::vector<std::filesystem::path> Backups() const;
  // Puts backup `number` (1 the newest) back in place of the save, after backing up the
  // current save. Throws UsageError for a number that is not in the list, RunError when the
  // backup cannot be read or a game holds the folder (the save is then untouched).
  // A backup whose values the game cannot use (see save_folder_check.h) throws UsageError with
  // every fault, "BACKUP: KEY: what is wrong" a line.
  void Restore(int number, const SaveLimits& limits);

  // Writes the progress to `file` as JSON, through `file` when it is a link or no plain file
  // (a terminal, a pipe). Throws RunError when there is no save or it cannot be read, or the
  // file cannot be written. Returns a line for each value the game cannot use (they are
  // written all the same: the file is the player's to mend).
  std::vector<std::string> Export(const std::filesystem::path& file, const SaveLimits& limits) const;
  // Reads `file` (as Export writes it) and checks all of it, each value against what the game
  // can read under `limits`; then backs up the current save and replaces the progress with the
  // file's values. A file with faults throws UsageError with every one, "FILE: where: what is
  // wrong" a line, and changes nothing; so does a file that holds none of the game's progress
  // (it would reset the game) unless `force`, and a game holding the folder (RunError).
  void Import(const std::filesystem::path& file, const SaveLimits& limits, bool force = false);

  // Every value of the progress file `db`. Throws RunError naming the file when it cannot be read.
  static SaveValues Read(const std::filesystem::path& db);
  // The progress as Export writes it.
  static std::string ToJson(const SaveValues& values);
  // Parses and checks a progress file's text; `source` names it in errors (UsageError).
  static SaveValues FromJson(const std::string& text, const std::string& source);

 private:
  // Copies the whole database `from` over `to` with the online backup API.
  static void CopyDatabase(const std::filesystem::path& from, const std::filesystem::path& to, bool singleFile);
  static void WriteThrough(const std::filesystem::path& file, const std::string& text);
  void Prune();
  std::filesystem::path BackupWithoutPruning();

  std::filesystem::path _dir;
};

}  // namespace Pelmora::App
