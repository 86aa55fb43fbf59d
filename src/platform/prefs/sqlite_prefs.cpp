#include "platform/prefs/sqlite_prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/log/log.h"
#include "platform/time/wall_clock.h"

namespace Pelmora::Platform {

namespace fs = std::filesystem;

namespace {

// The least time between two background checkpoints.
constexpr std::chrono::milliseconds kCheckpointPause{50};
// How long saves that stayed below kCheckpointPages wait for their checkpoint.
constexpr std::chrono::milliseconds kCheckpointIdle{1000};

// The statement the store makes its table with; a `prefs` table of any other shape is foreign.
constexpr const char* kCreateTable = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

// The page size of a new store, in bytes; it only takes effect before the first table exists.
constexpr const char* kPageSize = "PRAGMA page_size=1024";

// SQLite's message for the last failure of `db`, with the system's cause when there is one.
std::string Cause(sqlite3* db, int rc) {
  std::string out = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (int e = db ? sqlite3_system_errno(db) : 0; e != 0) out += " (" + std::string(std::strerror(e)) + ")";
  return out;
}

// `text` in quotes, cut to its first 40 bytes: a message never holds a whole stored value.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  out.append(text, 0, 40);
  out += text.size() > 40 ? "...\"" : "\"";
  return out;
}

uint32_t BigEndian(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

std::string SaveFileStamp() {
  auto now = static_cast<std::time_t>(WallClock::Now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

fs::path SqlitePrefs::DefaultFile() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "pelmora" / "prefs.db";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / ".local" / "share" / "pelmora" / "prefs.db";
  }
  throw std::runtime_error("No place for the save file: neither XDG_DATA_HOME nor HOME is set");
}

SqlitePrefs::SqlitePrefs(fs::path file) : _file(std::move(file)) {
  fs::path folder = _file.has_parent_path() ? _file.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw std::runtime_error("The save folder " + folder.string() + " cannot be made: " + ec.message());
  if (::access(folder.c_str(), W_OK) != 0) {
    throw std::runtime_error("The save folder " + folder.string() + " cannot be written (" + std::strerror(errno) +
                             "); the save file " + _file.string() + " was left as it is");
  }
  Failure failure = OpenAndLoad();
  if (failure.fault == Fault::Unreadable) {
    fs::path target = MoveAside(failure.reason);
    Failure again = OpenAndLoad();
    if (again.fault != Fault::None) {
      // Leave no empty store behind that a later start would take for the save.
      if (fs::file_size(_file, ec) == 0 && !ec) fs::remove(_file, ec);
      throw std::runtime_error("The save file " + _file.string() + " cannot be read (" + failure.reason +
                               ") and was moved to " + target.string() +
                               ", but no new save can be made: " + again.reason);
    }
    Log::Error("The save file " + _file.string() + " cannot be read (" + failure.reason + "); it was moved to " +
               target.string() + " and the game starts from a new save");
  } else if (failure.fault == Fault::Transient) {
    throw std::runtime_error("The save file " + _file.string() + " cannot be opened now: " + failure.reason +
                             "; it was left as it is");
  }
  StartCheckpoints();
}

SqlitePrefs::~SqlitePrefs() {
  StopCheckpoints();
  if (_db) sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  Close();
}

void SqlitePrefs::Close() {
  for (sqlite3_stmt** statement : {&_begin, &_commit, &_upsert}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  sqlite3_close(_db);
  _db = nullptr;
}

SqlitePrefs::Failure SqlitePrefs::OpenAndLoad() {
  Failure failure;
  try {
    failure = Load();
  } catch (...) {
    Close();
    throw;
  }
  if (failure.fault != Fault::None) Close();
  return failure;
}

namespace {

// A code that says the contents are bad makes the file unreadable; anything else (busy,
// locked, full, no permission, I/O, out of memory) is a failure of the moment.
SqlitePrefs::Failure FromCode(sqlite3* db, int rc, const std::string& what) {
  int primary = rc & 0xFF;
  bool bad = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
  using Fault = SqlitePrefs::Fault;
  return {bad ? Fault::Unreadable : Fault::Transient, what + ": " + Cause(db, rc)};
}

SqlitePrefs::Failure Unreadable(std::string why) { return {SqlitePrefs::Fault::Unreadable, std::move(why)}; }
SqlitePrefs::Failure Transient(std::string why) { return {SqlitePrefs::Fault::Transient, std::move(why)}; }

}  // namespace

SqlitePrefs::Failure SqlitePrefs::CheckHeader(const fs::path& file, bool& existed) {
  std::error_code ec;
  existed = fs::exists(file, ec);
  if (ec) return Transient("it cannot be looked at: " + ec.message());
  if (!existed) return {};
  uintmax_t size = fs::file_size(file, ec);
  if (ec) return Transient("its size cannot be read: " + ec.message());
  if (size == 0) return {};
  unsigned char header[100] = {};
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Transient("it cannot be opened for reading: " + std::string(std::strerror(errno)));
  ssize_t got = ::pread(fd, header, sizeof header, 0);
  int readError = errno;
  ::close(fd);
  if (got < 0) return Transient("it cannot be read: " + std::string(std::strerror(readError)));
  if (got < static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0) {
    return Unreadable("it is not a save database");
  }
  uint32_t pageSize = BigEndian(header + 16, 2);
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
    return Unreadable("its header gives an impossible page size of " + std::to_string(pageSize));
  }
  if (size % pageSize != 0) {
    return Unreadable("its " + std::to_string(size) + " bytes are not a whole number of " + std::to_string(pageSize) +
                      "-byte pages");
  }
  // The header's page count holds when it is not 0 and its change counter matches its
  // valid-for number, and only without a journal beside the file: SQLite finishes a
  // checkpoint stopped half-way from the WAL, and rolls a transaction that died half-way
  // back from the rollback journal.
  uint32_t pages = BigEndian(header + 28, 4);
  bool countValid = pages != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
  auto holds = [&file](const char* suffix) {
    std::error_code sizeError;
    uintmax_t bytes = fs::file_size(file.string() + suffix, sizeError);
    return !sizeError && bytes > 0;
  };
  bool journalHolds = holds("-wal") || holds("-journal");
  if (countValid && !journalHolds && pages != size / pageSize) {
    return Unreadable("its header counts " + std::to_string(pages) + " pages but it holds " +
                      std::to_string(size / pageSize));
  }
  return {};
}

SqlitePrefs::Failure SqlitePrefs::OpenConnection(const fs::path& file, int flags, sqlite3*& db) {
  if (int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr); rc != SQLITE_OK) return FromCode(db, rc, "opening");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  return {};
}

SqlitePrefs::Failure SqlitePrefs::CheckIntegrity(sqlite3* db) {
  // A file that is not a database fails here, before anything is written to it.
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  std::string result = rc == SQLITE_ROW && sqlite3_column_text(check, 0)
                           ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                           : "";
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) return FromCode(db, rc, "checking it");
  if (result != "ok") return Unreadable("damaged: " + Quoted(result));
  return {};
}

SqlitePrefs::Failure SqlitePrefs::CheckSchema(sqlite3* db, bool& hasTable) {
  // Anything beside the one table (a view, a trigger, an index, another table) is foreign: a
  // view can make a read run for ever, a trigger can change what a save writes.
  hasTable = false;
  sqlite3_stmt* schema = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_schema", -1, &schema, nullptr);
  if (rc != SQLITE_OK) return FromCode(db, rc, "reading its tables");
  std::string foreign;
  while ((rc = sqlite3_step(schema)) == SQLITE_ROW) {
    auto text = [&](int col) {
      const unsigned char* t = sqlite3_column_text(schema, col);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    if (text(0) == "prefs" && text(1) == kCreateTable) {
      hasTable = true;
    } else if (foreign.empty()) {
      foreign = text(0);
    }
  }
  sqlite3_finalize(schema);
  if (rc != SQLITE_DONE) return FromCode(db, rc, "reading its tables");
  if (!foreign.empty()) return Unreadable("it holds " + Quoted(foreign) + ", which is not the game's");
  return {};
}

SqlitePrefs::Failure SqlitePrefs::MakeTable(sqlite3* db) {
  // A new store gets small pages: a save rewrites (and checksums) one whole page per changed
  // leaf, and a game's few dozen short values need no more. Files made earlier keep theirs.
  for (const char* sql : {kPageSize, kCreateTable}) {
    if (int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
      return FromCode(db, rc, "making its table");
    }
  }
  return {};
}

SqlitePrefs::Failure SqlitePrefs::ReadAll(sqlite3* db, std::map<std::string, Value>& values) {
  sqlite3_stmt* all = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &all, nullptr);
  if (rc != SQLITE_OK) return FromCode(db, rc, "reading its values");
  std::string bad;
  while (bad.empty() && (rc = sqlite3_step(all)) == SQLITE_ROW) {
    if (sqlite3_column_type(all, 0) != SQLITE_TEXT) {
      bad = "a key is not a text";
      break;
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(all, 0)));
    std::string shown = Quoted(key);
    switch (sqlite3_column_type(all, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(all, 1);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
          bad = "the value of " + shown + " is out of the integer range";
        } else {
          values.emplace(key, static_cast<int32_t>(v));
        }
        break;
      }
      case SQLITE_TEXT:
        values.emplace(key, std::string(reinterpret_cast<const char*>(sqlite3_column_text(all, 1)),
                                        static_cast<size_t>(sqlite3_column_bytes(all, 1))));
        break;
      default: bad = "the value of " + shown + " is neither an integer nor a text";
    }
  }
  sqlite3_finalize(all);
  if (!bad.empty()) return Unreadable(bad);
  if (rc != SQLITE_DONE) return FromCode(db, rc, "reading its values");
  return {};
}

SqlitePrefs::Failure SqlitePrefs::CheckWritable(sqlite3* db) {
  // SQLite opens a file it may not write read-only without a word; every save would then fail.
  if (sqlite3_db_readonly(db, "main") == 1)
    return Transient("it cannot be written (" + std::string(std::strerror(EACCES)) + ")");
  return {};
}

SqlitePrefs::Failure SqlitePrefs::SetUpJournal(sqlite3* db) {
  // The game's connection never checkpoints inside a Save; the background thread does.
  if (int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0",
                            nullptr, nullptr, nullptr);
      rc != SQLITE_OK) {
    return FromCode(db, rc, "setting it up");
  }
  return {};
}

SqlitePrefs::Failure SqlitePrefs::PrepareWrites() {
  for (auto [sql, statement] : {std::pair{"BEGIN IMMEDIATE", &_begin}, std::pair{"COMMIT", &_commit},
                                std::pair{"INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                          &_upsert}}) {
    if (int rc = sqlite3_prepare_v2(_db, sql, -1, statement, nullptr); rc != SQLITE_OK) {
      return FromCode(_db, rc, "preparing its writes");
    }
  }
  return {};
}

SqlitePrefs::Failure SqlitePrefs::Load() {
  // The shape of the file, before SQLite trusts any of it; then SQLite's own check, the one
  // table, every value; only then is anything written (the table of a new store, the journal
  // mode). The first step that fails says why.
  bool existed = false;
  bool hasTable = false;
  std::map<std::string, Value> loaded;
  // Only the game's thread uses this connection (the checkpoints have their own): no mutex.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  Failure failure = CheckHeader(_file, existed);
  if (failure.fault == Fault::None) failure = OpenConnection(_file, flags | (existed ? 0 : SQLITE_OPEN_CREATE), _db);
  if (failure.fault == Fault::None) failure = CheckIntegrity(_db);
  if (failure.fault == Fault::None) failure = CheckSchema(_db, hasTable);
  if (failure.fault == Fault::None) failure = CheckWritable(_db);
  if (failure.fault == Fault::None && !hasTable) failure = MakeTable(_db);
  if (failure.fault == Fault::None) failure = ReadAll(_db, loaded);
  if (failure.fault == Fault::None) failure = SetUpJournal(_db);
  if (failure.fault == Fault::None) failure = PrepareWrites();
  if (failure.fault != Fault::None) return failure;
  for (auto& [key, value] : loaded) PrefsBackend::Load(key, std::move(value));
  return {};
}

std::map<std::string, PrefsValue> SqlitePrefs::ReadFile(const fs::path& file) {
  // The same steps as opening the store, read-only: nothing is made, set up or written.
  bool existed = false;
  bool hasTable = false;
  std::map<std::string, Value> values;
  sqlite3* db = nullptr;
  Failure failure = CheckHeader(file, existed);
  if (failure.fault == Fault::None && !existed) failure = Transient(std::strerror(ENOENT));
  if (failure.fault == Fault::None) failure = OpenConnection(file, SQLITE_OPEN_READONLY, db);
  if (failure.fault == Fault::None) failure = CheckIntegrity(db);
  if (failure.fault == Fault::None) failure = CheckSchema(db, hasTable);
  if (failure.fault == Fault::None && hasTable) failure = ReadAll(db, values);
  sqlite3_close(db);
  if (failure.fault != Fault::None) throw std::runtime_error("cannot read " + file.string() + ": " + failure.reason);
  return values;
}

fs::path SqlitePrefs::MoveAside(const std::string& reason) {
  std::string base = _file.string() + ".unreadable-" + SaveFileStamp();
  fs::path target = base;
  for (int n = 1; fs::exists(target); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(_file, target, ec);
  if (ec) {
    throw std::runtime_error("The save file " + _file.string() + " cannot be read (" + reason +
                             ") and cannot be moved aside: " + ec.message());
  }
  // The journal files belong to the moved file; keep them beside it.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path side = _file.string() + suffix;
    if (fs::exists(side)) fs::rename(side, target.string() + suffix, ec);
  }
  _movedAside = target;
  return target;
}

void SqlitePrefs::StartCheckpoints() {
  sqlite3* db = nullptr;
  // A connection learns that the file is in WAL mode only when it first reads it; until then a
  // checkpoint through it finds no WAL and does nothing (it reports a log of -1 frames).
  int rc = sqlite3_open_v2(_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // Without the second connection the game's connection checkpoints on its own, as SQLite does.
    Log::Warning("The save file " + _file.string() + " gets no background checkpoints: " + Cause(db, rc));
    sqlite3_close(db);
    sqlite3_exec(_db, "PRAGMA wal_autocheckpoint=1000", nullptr, nullptr, nullptr);
    return;
  }
  try {
    _checkpointer = std::thread([this, db] { CheckpointLoop(db); });
  } catch (const std::system_error& e) {
    // No thread to spare: fall back to SQLite's own checkpoints, as without the second connection.
    Log::Warning("The save file " + _file.string() + " gets no background checkpoints: " + e.what());
    sqlite3_close(db);
    sqlite3_exec(_db, "PRAGMA wal_autocheckpoint=1000", nullptr, nullptr, nullptr);
    return;
  }
  sqlite3_wal_hook(_db, &SqlitePrefs::OnWalCommit, this);
}

void SqlitePrefs::StopCheckpoints() {
  if (!_checkpointer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stop = true;
  }
  _wake.notify_one();
  _checkpointer.join();
  sqlite3_wal_hook(_db, nullptr, nullptr);
}

int SqlitePrefs::OnWalCommit(void* self, sqlite3* db, const char* name, int pages) {
  (void)db;
  (void)name;
  auto* prefs = static_cast<SqlitePrefs*>(self);
  prefs->_commits.fetch_add(1);
  // Only the save that finds the WAL grown and no checkpoint asked for wakes the thread; the
  // others wait for the thread's idle round.
  if (pages >= kCheckpointPages && !prefs->_checkpointWanted.exchange(true)) {
    { std::lock_guard<std::mutex> lock(prefs->_mutex); }
    prefs->_wake.notify_one();
  }
  return SQLITE_OK;
}

void SqlitePrefs::CheckpointLoop(sqlite3* db) {
  std::unique_lock<std::mutex> lock(_mutex);
  uint64_t checkpointed = 0;  // commits that the last whole checkpoint folded into the file
  while (true) {
    // A grown WAL wakes the thread at once; smaller saves are folded in at the next idle round.
    _wake.wait_for(lock, kCheckpointIdle, [this] { return _checkpointWanted.load() || _stop; });
    if (_stop) break;
    uint64_t through = _commits.load();
    if (through == checkpointed) continue;
    lock.unlock();
    // Passive: copies what no reader needs and never waits for the game's connection. A
    // failure or a part done is left to the next round, and to the full checkpoint on closing.
    // When the whole WAL reached the file, the next save starts the WAL over from its head.
    int logFrames = -1;
    int copiedFrames = -1;
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
    lock.lock();
    if (rc == SQLITE_OK && logFrames >= 0 && copiedFrames == logFrames) checkpointed = through;
    // A pause before the next one, so that saves in quick succession never share the disk with
    // checkpoints back to back; saves during the pause ask for nothing.
    _wake.wait_for(lock, kCheckpointPause, [this] { return _stop; });
    _checkpointWanted.store(false);
  }
  lock.unlock();
  sqlite3_close(db);
}

bool SqlitePrefs::Persist(const std::map<std::string, Value>& values, const std::set<std::string>& changed,
                          std::string& why) {
  // One statement's step, ready to run again.
  auto run = [](sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc;
  };
  int rc = run(_begin);
  if (rc == SQLITE_DONE) {
    for (const std::string& key : changed) {
      const Value& v = values.at(key);
      sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (const int32_t* i = std::get_if<int32_t>(&v)) {
        sqlite3_bind_int(_upsert, 2, *i);
      } else {
        const std::string& s = std::get<std::string>(v);
        sqlite3_bind_text(_upsert, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
      if ((rc = run(_upsert)) != SQLITE_DONE) break;
    }
    sqlite3_clear_bindings(_upsert);
    if (rc == SQLITE_DONE && (rc = run(_commit)) == SQLITE_DONE) return true;
  }
  why = "writing " + _file.string() + " failed: " + Cause(_db, rc);
  if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

}  // namespace Pelmora::Platform
