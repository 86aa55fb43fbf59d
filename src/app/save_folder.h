#pragma once
// The save folder: the progress file prefs.db, its backups and the progress as readable JSON.
//
// Backups are SQLite online backups of prefs.db in backups/, named by the time they were made
// (prefs-YYYYMMDD-HHMMSS-NNN.db), so that their names sort from oldest to newest. The newest
// kKeptBackups are kept.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Pelmora::App {

// One value of the progress: an integer or a text, as the prefs store keeps them.
using SaveValue = std::variant<int32_t, std::string>;
using SaveValues = std::map<std::string, SaveValue>;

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
  bool HasSave() const;

  // Copies the save into backups/ and drops the oldest beyond kKeptBackups. Returns the new
  // backup; empty when there is no save yet. Throws RunError when the save cannot be read or
  // the copy cannot be written (nothing is left half-written).
  std::filesystem::path Backup();
  // The backups, newest first (number 1 of restore is the first).
  std::vector<std::filesystem::path> Backups() const;
  // Puts backup `number` (1 the newest) back in place of the save, after backing up the
  // current save. Throws UsageError for a number that is not in the list, RunError when the
  // backup cannot be read (the save is then untouched).
  void Restore(int number);

  // Writes the progress to `file` as JSON. Throws RunError when there is no save or it cannot
  // be read, or the file cannot be written.
  void Export(const std::filesystem::path& file) const;
  // Reads `file` (as Export writes it) and checks all of it; then backs up the current save and
  // replaces the progress with the file's values. A file with a fault throws UsageError
  // "FILE: where: what is wrong" and changes nothing.
  void Import(const std::filesystem::path& file);

  // Every value of the progress file `db`. Throws RunError naming the file when it cannot be read.
  static SaveValues Read(const std::filesystem::path& db);
  // The progress as Export writes it.
  static std::string ToJson(const SaveValues& values);
  // Parses and checks a progress file's text; `source` names it in errors (UsageError).
  static SaveValues FromJson(const std::string& text, const std::string& source);

 private:
  // Copies the whole database `from` over `to` with the online backup API.
  static void CopyDatabase(const std::filesystem::path& from, const std::filesystem::path& to, bool singleFile);
  void Prune();
  std::filesystem::path BackupWithoutPruning();

  std::filesystem::path _dir;
};

}  // namespace Pelmora::App
