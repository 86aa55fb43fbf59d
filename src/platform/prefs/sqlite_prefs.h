#pragma once
// The SQLite file store of the player's progress.
//
// Durability: the file is in WAL mode with synchronous=NORMAL. Each Save is one transaction,
// so a save is all or nothing and the file is never left half-written. A Save that returned
// survives the game being killed or crashing at any moment after it. The game's connection
// never checkpoints during a Save: a background thread with its own connection folds the WAL
// into the file (passive checkpoint) whenever it has grown past kCheckpointPages, at most every
// 50 ms, and closing the store checkpoints fully and removes the WAL.
//
// What can still be lost: a power cut or OS crash can lose the saves made since the last
// background checkpoint (the WAL is not flushed to disk on each save), never the file's
// consistency; a damaged or truncated WAL drops its frames from the first bad one on, which is
// at most what was saved since the last checkpoint (about kCheckpointPages pages, a few dozen
// one-key saves). A damaged or foreign main file is moved aside, kept for inspection, and the
// game starts from a new save. Full sync would add a disk flush to every purchase and payment
// of the game, which saves on every change of progress; the game's own risk is being killed,
// not the power failing.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/prefs/prefs_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Pelmora::Platform {

// The time stamp in the names of files beside the save (a save moved aside, a backup): UTC,
// "YYYYMMDD-HHMMSS".
std::string SaveFileStamp();

class SqlitePrefs : public PrefsBackend {
 public:
  // WAL size in pages (1 KiB in a store made now, 4 KiB in older files) past which the background
  // thread checkpoints.
  static constexpr int kCheckpointPages = 32;

  // Opens (or creates, with its folder) the store at `file`. A file that is really unreadable
  // (not a database, damaged, not a whole number of pages, foreign tables or rows that do not
  // fit) is moved aside under a new name and a new empty store takes its place; the log names
  // both paths once the new store is open. An empty file is reused. Any other failure (full
  // disk, no permission, a folder that cannot be written, a lock held past the busy timeout,
  // out of descriptors) throws std::runtime_error naming the file and the cause and leaves
  // every file as it was.
  explicit SqlitePrefs(std::filesystem::path file);
  // Stops the background checkpoints, checkpoints fully and closes.
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  const std::filesystem::path& file() const { return _file; }
  // Where an unreadable file was moved at opening; empty when none was.
  const std::filesystem::path& movedAside() const { return _movedAside; }

  // $XDG_DATA_HOME/pelmora/prefs.db, else ~/.local/share/pelmora/prefs.db.
  static std::filesystem::path DefaultFile();

  // Every value of the store file `file` (a save or a backup), read with the checks of opening
  // (its shape, SQLite's check, nothing beside the one table, every row an integer or a text)
  // and without writing anything. A file without the table holds nothing. Throws
  // std::runtime_error "cannot read FILE: why" when the file is missing or fails a check.
  static std::map<std::string, PrefsValue> ReadFile(const std::filesystem::path& file);

  // Why opening failed: the contents are bad (Unreadable) or the moment is (Transient).
  enum class Fault { None, Unreadable, Transient };
  struct Failure {
    Fault fault = Fault::None;
    std::string reason;  // what went wrong, for the log or the exception
  };

 protected:
  bool Commit(const std::map<std::string, Value>& values, const std::set<std::string>& changed,
              std::string& why) override;

 private:
  // Opens `_file` and loads every value; on failure the connection is closed.
  Failure OpenAndLoad();
  // The steps of opening, in their order; each returns the first failure it finds.
  Failure Load();
  // The file's size and first 100 bytes make sense as a database; `existed` says whether there is a file.
  static Failure CheckHeader(const std::filesystem::path& file, bool& existed);
  static Failure OpenConnection(const std::filesystem::path& file, int flags, sqlite3*& db);
  // SQLite's quick check of every page.
  static Failure CheckIntegrity(sqlite3* db);
  // Nothing but the store's one table; `hasTable` says whether that is there.
  static Failure CheckSchema(sqlite3* db, bool& hasTable);
  // The file may be written (SQLite opens a read-only file read-only without a word).
  static Failure CheckWritable(sqlite3* db);
  static Failure MakeTable(sqlite3* db);
  // Every row into `values`; a row that the store would not have written makes the file unreadable.
  static Failure ReadAll(sqlite3* db, std::map<std::string, Value>& values);
  // WAL, synchronous=NORMAL and no checkpoint on the game's connection.
  static Failure SetUpJournal(sqlite3* db);
  Failure PrepareWrites();
  void Close();
  std::filesystem::path MoveAside(const std::string& reason);
  void StartCheckpoints();
  void StopCheckpoints();
  void CheckpointLoop(sqlite3* db);
  static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);

  std::filesystem::path _file;
  std::filesystem::path _movedAside;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _begin = nullptr;
  sqlite3_stmt* _commit = nullptr;
  sqlite3_stmt* _upsert = nullptr;

  std::thread _checkpointer;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::atomic<bool> _checkpointWanted{false};  // set by a save, cleared after the checkpoint
  std::atomic<uint64_t> _commits{0};           // saves committed since opening
  bool _stop = false;                          // guarded by _mutex
};

}  // namespace Pelmora::Platform
