#pragma once
// The SQLite file store of the player's progress.
//
// Durability: the file is in WAL mode with synchronous=NORMAL. Each Save is one transaction,
// so a save is all or nothing and the file is never left half-written. A Save that returned
// survives the game being killed or crashing at any moment after it; a power cut or OS crash
// can lose the last saves made before it (not yet checkpointed), never the file's consistency.
// Full sync would add a disk flush to every purchase and payment of the game, which saves on
// every change of progress; the game's own risk is being killed, not the power failing.

#include <filesystem>
#include <string>

#include "platform/prefs/prefs_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Pelmora::Platform {

class SqlitePrefs : public PrefsBackend {
 public:
  // Opens (or creates, with its folder) the store at `file`. A file that cannot be opened or
  // read as a store is moved aside under a new name, with an error in the engine log naming
  // both paths, and a new empty store takes its place: the unreadable file is never written.
  // Throws std::runtime_error when no store can be made at `file` at all.
  explicit SqlitePrefs(std::filesystem::path file);
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  const std::filesystem::path& file() const { return _file; }
  // Where an unreadable file was moved at opening; empty when none was.
  const std::filesystem::path& movedAside() const { return _movedAside; }

  // $XDG_DATA_HOME/pelmora/prefs.db, else ~/.local/share/pelmora/prefs.db.
  static std::filesystem::path DefaultFile();

 protected:
  bool Commit(const std::map<std::string, Value>& values, const std::set<std::string>& changed) override;

 private:
  // Opens `_file` and loads every value; false (with the reason in `error`) if it cannot be read.
  bool OpenAndLoad(std::string& error);
  void Close();
  void MoveAside(const std::string& reason);

  std::filesystem::path _file;
  std::filesystem::path _movedAside;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _upsert = nullptr;
};

}  // namespace Pelmora::Platform
