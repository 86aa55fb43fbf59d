#include "platform/prefs/sqlite_prefs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/log/log.h"

namespace Pelmora::Platform {

namespace fs = std::filesystem;

namespace {

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

fs::path SqlitePrefs::DefaultFile() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "pelmora" / "prefs.db";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / ".local" / "share" / "pelmora" / "prefs.db";
  }
  throw std::runtime_error("No place for the save file: neither XDG_DATA_HOME nor HOME is set");
}

SqlitePrefs::SqlitePrefs(fs::path file) : _file(std::move(file)) {
  std::error_code ec;
  if (_file.has_parent_path()) fs::create_directories(_file.parent_path(), ec);
  std::string error;
  if (OpenAndLoad(error)) return;
  if (fs::exists(_file)) {
    MoveAside(error);
    if (OpenAndLoad(error)) return;
  }
  throw std::runtime_error("Cannot make the save file " + _file.string() + ": " + error);
}

SqlitePrefs::~SqlitePrefs() { Close(); }

void SqlitePrefs::Close() {
  sqlite3_finalize(_upsert);
  _upsert = nullptr;
  sqlite3_close(_db);
  _db = nullptr;
}

bool SqlitePrefs::OpenAndLoad(std::string& error) {
  bool existed = fs::exists(_file);
  int flags = SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE);
  if (sqlite3_open_v2(_file.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
    error = _db ? sqlite3_errmsg(_db) : "out of memory";
    Close();
    return false;
  }
  sqlite3_busy_timeout(_db, 2000);

  // A file that is not a database fails here, before anything is written to it.
  std::vector<std::pair<std::string, Value>> loaded;
  bool ok = true;
  {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(_db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(_db);
      ok = false;
    } else {
      int rc = sqlite3_step(check);
      const unsigned char* text = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
      if (!text || std::string(reinterpret_cast<const char*>(text)) != "ok") {
        error = text ? std::string("damaged: ") + reinterpret_cast<const char*>(text) : sqlite3_errmsg(_db);
        ok = false;
      }
    }
    sqlite3_finalize(check);
  }
  if (ok) {
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(_db, "SELECT count(*) FROM sqlite_schema WHERE name <> 'prefs'", -1, &tables, nullptr);
    int others = sqlite3_step(tables) == SQLITE_ROW ? sqlite3_column_int(tables, 0) : -1;
    sqlite3_finalize(tables);
    if (others != 0) {
      error = "it holds tables other than the game's";
      ok = false;
    }
  }
  ok = ok && Exec(_db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                  error);
  if (ok) {
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT key, value FROM prefs", -1, &all, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(_db);
      ok = false;
    }
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(all)) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)));
      switch (sqlite3_column_type(all, 1)) {
        case SQLITE_INTEGER: {
          sqlite3_int64 v = sqlite3_column_int64(all, 1);
          if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            error = "the value of \"" + key + "\" is out of the integer range";
            ok = false;
          } else {
            loaded.emplace_back(key, static_cast<int32_t>(v));
          }
          break;
        }
        case SQLITE_TEXT:
          loaded.emplace_back(key, std::string(reinterpret_cast<const char*>(sqlite3_column_text(all, 1)),
                                               static_cast<size_t>(sqlite3_column_bytes(all, 1))));
          break;
        default:
          error = "the value of \"" + key + "\" is neither an integer nor a text";
          ok = false;
      }
    }
    if (ok && rc != SQLITE_DONE) {
      error = sqlite3_errmsg(_db);
      ok = false;
    }
    sqlite3_finalize(all);
  }
  ok = ok && Exec(_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", error);
  if (ok &&
      sqlite3_prepare_v2(_db,
                         "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &_upsert, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(_db);
    ok = false;
  }
  if (!ok) {
    Close();
    return false;
  }
  for (auto& [key, value] : loaded) Load(key, std::move(value));
  return true;
}

void SqlitePrefs::MoveAside(const std::string& reason) {
  std::string base = _file.string() + ".unreadable-" + Stamp();
  fs::path target = base;
  for (int n = 1; fs::exists(target); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(_file, target, ec);
  if (ec) {
    throw std::runtime_error("The save file " + _file.string() + " cannot be read (" + reason +
                             ") and cannot be moved aside: " + ec.message());
  }
  // The journal files belong to the moved file; keep them beside it.
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path side = _file.string() + suffix;
    if (fs::exists(side)) fs::rename(side, target.string() + suffix, ec);
  }
  _movedAside = target;
  Log::Error("The save file " + _file.string() + " cannot be read (" + reason + "); it was moved to " +
             target.string() + " and the game starts from a new save");
}

bool SqlitePrefs::Commit(const std::map<std::string, Value>& values, const std::set<std::string>& changed) {
  std::string error;
  if (!Exec(_db, "BEGIN IMMEDIATE", error)) {
    Log::Error("Saving to " + _file.string() + " failed: " + error);
    return false;
  }
  bool ok = true;
  for (const std::string& key : changed) {
    const Value& v = values.at(key);
    sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int32_t* i = std::get_if<int32_t>(&v)) {
      sqlite3_bind_int(_upsert, 2, *i);
    } else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_text(_upsert, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(_upsert);
    sqlite3_reset(_upsert);
    if (rc != SQLITE_DONE) {
      error = sqlite3_errmsg(_db);
      ok = false;
      break;
    }
  }
  sqlite3_clear_bindings(_upsert);
  if (ok && Exec(_db, "COMMIT", error)) return true;
  std::string ignored;
  Exec(_db, "ROLLBACK", ignored);
  Log::Error("Saving to " + _file.string() + " failed: " + error + "; the changes stay pending");
  return false;
}

}  // namespace Pelmora::Platform
