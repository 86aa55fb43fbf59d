#include "app/save_folder.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <system_error>

#include "app/command_line.h"
#include "app/text_file.h"
#include "platform/prefs/sqlite_prefs.h"

namespace Pelmora::App {

namespace fs = std::filesystem;

namespace {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

Db Open(const fs::path& file, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) {
    throw RunError("cannot open " + file.string() + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
  }
  sqlite3_busy_timeout(raw, 2000);
  return db;
}

void RemoveDatabaseFiles(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  fs::remove(file.string() + "-wal", ec);
  fs::remove(file.string() + "-shm", ec);
  fs::remove(file.string() + "-journal", ec);
}

bool IsBackupName(const std::string& name) {
  // prefs-YYYYMMDD-HHMMSS-NNN.db
  if (name.size() != 28 || name.compare(0, 6, "prefs-") != 0 || name.compare(25, 3, ".db") != 0) return false;
  for (size_t i = 6; i < 25; ++i) {
    bool dash = i == 14 || i == 21;
    if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}


}  // namespace

SaveFolder::SaveFolder(fs::path dir) : _dir(std::move(dir)) {}

fs::path SaveFolder::DefaultDir() {
  try {
    return Platform::SqlitePrefs::DefaultFile().parent_path();
  } catch (const std::runtime_error& e) {
    throw RunError(e.what());
  }
}

bool SaveFolder::HasSave() const {
  std::error_code ec;
  return fs::is_regular_file(prefsFile(), ec);
}

SaveValues SaveFolder::Read(const fs::path& db) {
  Db handle = Open(db, SQLITE_OPEN_READONLY);
  SaveValues values;
  sqlite3_stmt* check = nullptr;
  std::string fault;
  if (sqlite3_prepare_v2(handle.get(), "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
    fault = sqlite3_errmsg(handle.get());
  } else {
    const unsigned char* text = sqlite3_step(check) == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    if (!text) {
      fault = sqlite3_errmsg(handle.get());
    } else if (std::string(reinterpret_cast<const char*>(text)) != "ok") {
      fault = std::string("damaged: ") + reinterpret_cast<const char*>(text);
    }
  }
  sqlite3_finalize(check);
  if (!fault.empty()) throw RunError("cannot read " + db.string() + ": " + fault);

  sqlite3_stmt* all = nullptr;
  if (sqlite3_prepare_v2(handle.get(), "SELECT key, value FROM prefs", -1, &all, nullptr) != SQLITE_OK) {
    std::string error = sqlite3_errmsg(handle.get());
    throw RunError("cannot read " + db.string() + ": " + error);
  }
  int rc = SQLITE_DONE;
  while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)));
    if (sqlite3_column_type(all, 1) == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(all, 1);
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        fault = "the value of \"" + key + "\" is out of the integer range";
        break;
      }
      values[key] = static_cast<int32_t>(v);
    } else if (sqlite3_column_type(all, 1) == SQLITE_TEXT) {
      values[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(all, 1)),
                                static_cast<size_t>(sqlite3_column_bytes(all, 1)));
    } else {
      fault = "the value of \"" + key + "\" is neither an integer nor a text";
      break;
    }
  }
  if (fault.empty() && rc != SQLITE_DONE && rc != SQLITE_ROW) fault = sqlite3_errmsg(handle.get());
  sqlite3_finalize(all);
  if (!fault.empty()) throw RunError("cannot read " + db.string() + ": " + fault);
  return values;
}

void SaveFolder::CopyDatabase(const fs::path& from, const fs::path& to, bool singleFile) {
  Db source = Open(from, SQLITE_OPEN_READONLY);
  Db target = Open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // A file in WAL mode cannot take another page size, and saves made by other versions of the
  // store differ in it: the copy goes into a rollback-journal file, put back into WAL after.
  auto journal = [&](const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(target.get(), sql, nullptr, nullptr, &message) == SQLITE_OK) return;
    std::string error = message ? message : "unknown error";
    sqlite3_free(message);
    throw RunError("cannot copy " + from.string() + " to " + to.string() + ": " + error);
  };
  journal("PRAGMA journal_mode=DELETE");
  sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source.get(), "main");
  if (!backup) {
    std::string error = sqlite3_errmsg(target.get());
    throw RunError("cannot copy " + from.string() + " to " + to.string() + ": " + error);
  }
  int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    throw RunError("cannot copy " + from.string() + " to " + to.string() + ": " + sqlite3_errstr(rc));
  }
  // A backup is one file, without a write-ahead log beside it; the save goes back to WAL.
  journal(singleFile ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL");
}

fs::path SaveFolder::BackupWithoutPruning() {
  if (!HasSave()) return {};
  // A save that cannot be read is not worth a backup, and must stop whatever wanted one.
  Read(prefsFile());
  std::error_code ec;
  fs::create_directories(backupsDir(), ec);
  if (ec) throw RunError("cannot make the backup folder " + backupsDir().string() + ": " + ec.message());
  std::string stamp = Platform::SaveFileStamp();
  // After the newest of this second (never into a gap that pruning left, which would sort
  // the new backup among the old ones).
  int n = 1;
  for (const fs::path& b : Backups()) {
    std::string name = b.filename().string();
    if (name.compare(6, 15, stamp) == 0) n = std::max(n, std::stoi(name.substr(22, 3)) + 1);
  }
  if (n > 999) throw RunError("too many backups in one second in " + backupsDir().string());
  char name[40];
  std::snprintf(name, sizeof name, "prefs-%s-%03d.db", stamp.c_str(), n);
  fs::path target = backupsDir() / name;
  try {
    CopyDatabase(prefsFile(), target, true);
  } catch (...) {
    RemoveDatabaseFiles(target);
    throw;
  }
  return target;
}

fs::path SaveFolder::Backup() {
  fs::path made = BackupWithoutPruning();
  Prune();
  return made;
}

std::vector<fs::path> SaveFolder::Backups() const {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(backupsDir(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && IsBackupName(it->path().filename().string())) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) { return a.filename() > b.filename(); });
  return found;
}

void SaveFolder::Prune() {
  std::vector<fs::path> all = Backups();
  for (size_t i = kKeptBackups; i < all.size(); ++i) RemoveDatabaseFiles(all[i]);
}

void SaveFolder::Restore(int number) {
  std::vector<fs::path> all = Backups();
  if (all.empty()) throw UsageError("there are no backups in " + backupsDir().string());
  if (number < 1 || static_cast<size_t>(number) > all.size()) {
    throw UsageError("there is no backup " + std::to_string(number) + "; the backups are numbered 1 to " +
                     std::to_string(all.size()) + " (see save backups)");
  }
  fs::path chosen = all[static_cast<size_t>(number) - 1];
  Read(chosen);  // throws before anything changes when it is unreadable
  // The current save is kept first; the chosen backup is pruned only after it was put back.
  BackupWithoutPruning();
  std::error_code ec;
  fs::create_directories(_dir, ec);
  CopyDatabase(chosen, prefsFile(), false);
  Prune();
}

void SaveFolder::Export(const fs::path& file) const {
  if (!HasSave()) throw RunError("there is no save in " + _dir.string() + " yet");
  WriteFile(file, ToJson(Read(prefsFile())));
}

void SaveFolder::Import(const fs::path& file) {
  std::string error;
  std::optional<std::string> text = ReadFile(file, kMaxImportBytes, error);
  if (!text) throw UsageError(file.string() + ": " + error);
  SaveValues values = FromJson(*text, file.string());
  std::error_code ec;

  // The new progress is built in a file of its own through the store, then copied over the
  // save in one transaction: the save is either the old one or the new one.
  fs::create_directories(_dir, ec);
  if (ec) throw RunError("cannot make the save folder " + _dir.string() + ": " + ec.message());
  BackupWithoutPruning();
  fs::path staging = _dir / "prefs.db.import";
  RemoveDatabaseFiles(staging);
  try {
    {
      Platform::SqlitePrefs store(staging);
      for (const auto& [key, value] : values) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
          store.SetInt(key, *i);
        } else {
          store.SetString(key, std::get<std::string>(value));
        }
      }
      if (!store.Save()) throw RunError("cannot write " + staging.string());
    }
    CopyDatabase(staging, prefsFile(), false);
  } catch (const std::runtime_error& e) {
    RemoveDatabaseFiles(staging);
    if (dynamic_cast<const RunError*>(&e)) throw;
    throw RunError(e.what());
  }
  RemoveDatabaseFiles(staging);
  Prune();
}

}  // namespace Pelmora::App
