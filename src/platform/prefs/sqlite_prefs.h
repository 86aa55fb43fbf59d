#pragma once
// The SQLite file store of the player's progress.
//
// Its promises, each with what can still be lost:
//
// - All or nothing. Each Save is one transaction (WAL, synchronous=NORMAL): every value it
//   carries is in the file or none is, and the file is never left half-written. The game makes
//   each player action one Save, so an action is never found half-done.
// - A Save that returned survives the game being killed or crashing at any moment after it.
//   Lost: nothing that returned; a Save under way when the game dies is rolled back whole.
// - A power cut or an OS crash loses at most the saves since the last background checkpoint,
//   never the file's consistency. The WAL is not flushed to disk on each save (a flush on every
//   payment would cost far more than the kill it does not guard against); a background thread
//   with its own connection folds the WAL into the main file (passive checkpoint) as soon as it
//   has grown past kCheckpointPages, and otherwise within about a second of the last save. A
//   whole checkpoint lets the next save start the WAL over from its head, so the WAL stays small
//   for a session of any length. Lost on a power cut: roughly the last second of saves, or up to
//   kCheckpointPages pages of them. A damaged or cut WAL drops its frames from the first bad one
//   on: the same bound. Closing the store checkpoints fully and removes the WAL.
// - The game's connection never checkpoints and never waits for the checkpoint thread: a Save
//   costs one WAL append.
// - A file that is really unreadable (not a database, damaged, foreign tables, views or
//   triggers, rows the store would not write) is moved aside, kept for inspection, and the game
//   starts from a new save. Lost for the game: that file's progress, kept beside it by name.
// - A failure of the moment at opening (full disk, no permission, a read-only file or folder, a
//   lock held past the busy timeout) throws and touches nothing: the next start reads the save.
// - A failure while playing (the disk fills, the file becomes unwritable) keeps every change
//   pending and the store failing (PrefsBackend::failing): it is tried again every second and
//   written whole as soon as the disk takes it. Lost: the pending changes, only if the game
//   ends before a retry works, and then the game says so and exits with code 1.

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
  bool Persist(const std::map<std::string, Value>& values, const std::set<std::string>& changed,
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
