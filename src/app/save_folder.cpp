#include "app/save_folder.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <system_error>

#include "app/command_line.h"
#include "app/save_folder_check.h"
#include "app/text_file.h"
#include "platform/log/log.h"
#include "platform/prefs/sqlite_prefs.h"

namespace Pelmora::App {

namespace fs = std::filesystem;

namespace {

// Of a backup while it is made.
const std::string kPartialSuffix = ".partial";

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

std::string Where(const std::string& source, const std::string& where, const std::string& what) {
  return source + ": " + where + ": " + what;
}

// "FILE: KEY-PLACE: what" lines of every fault, one message.
std::string FaultLines(const std::string& source, const std::vector<SaveFault>& faults,
                       const std::function<std::string(const std::string&)>& place) {
  std::string lines;
  for (const SaveFault& f : faults) lines += (lines.empty() ? "" : "\n") + Where(source, place(f.key), f.what);
  return lines;
}

}  // namespace

SaveFolderLock& SaveFolderLock::operator=(SaveFolderLock&& other) noexcept {
  if (this != &other) {
    if (_fd >= 0) ::close(_fd);
    _fd = other._fd;
    other._fd = -1;
  }
  return *this;
}

SaveFolderLock::~SaveFolderLock() {
  if (_fd >= 0) ::close(_fd);  // closing the file releases the lock
}

SaveFolder::SaveFolder(fs::path dir) : _dir(std::move(dir)) {}

SaveFolderLock SaveFolder::Lock(const std::string& what) const {
  std::error_code ec;
  fs::create_directories(_dir, ec);
  if (ec) throw RunError("cannot make the save folder " + _dir.string() + ": " + ec.message());
  const fs::path file = lockFile();
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) throw RunError("cannot open the lock file " + file.string() + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    std::string holder;
    if (error == EWOULDBLOCK) {
      char text[32] = {};
      ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
      for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) holder += text[i];
    }
    ::close(fd);
    if (error != EWOULDBLOCK) throw RunError("cannot lock " + file.string() + ": " + std::strerror(error));
    throw RunError("the save folder " + _dir.string() + " is in use by pelmora " +
                   (holder.empty() ? std::string("in another process") : "(process " + holder + ")") + "; " + what +
                   " while it runs");
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    // The lock holds all the same; only the message of a second game lacks the process id.
  }
  return SaveFolderLock(fd);
}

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
  try {
    return Platform::SqlitePrefs::ReadFile(db);
  } catch (const std::runtime_error& e) {
    throw RunError(e.what());
  }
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
  // Made under a name that is no backup's and renamed when whole: a kill half-way leaves no
  // empty or partial backup among the kept ones (Prune removes the leftover).
  fs::path partial = target.string() + kPartialSuffix;
  try {
    CopyDatabase(prefsFile(), partial, true);
    fs::rename(partial, target);
  } catch (const fs::filesystem_error& e) {
    RemoveDatabaseFiles(partial);
    throw RunError("cannot make the backup " + target.string() + ": " + e.code().message());
  } catch (...) {
    RemoveDatabaseFiles(partial);
    throw;
  }
  return target;
}

GameSave SaveFolder::OpenForGame(const SaveLimits& limits) {
  GameSave save;
  save.lock = Lock("this game does not start");
  bool readable = true;
  SaveValues values;
  if (HasSave()) {
    try {
      values = Read(prefsFile());
    } catch (const RunError& e) {
      readable = false;
      Platform::Log::Warning(std::string("No backup at this start: ") + e.what());
    }
  }
  if (readable) Backup();
  std::unique_ptr<Platform::SqlitePrefs> store;
  try {
    store = std::make_unique<Platform::SqlitePrefs>(prefsFile());
  } catch (const std::runtime_error& e) {
    throw RunError(e.what());
  }
  std::vector<SaveFault> faults = readable ? CheckSaveValues(values, limits) : std::vector<SaveFault>{};
  if (!faults.empty()) {
    // Named before the game can read them as their defaults and save over them.
    for (const SaveFault& f : faults)
      Platform::Log::Warning(prefsFile().string() + ": " + Clipped(f.key) + ": " + f.what);
    std::string kept;
    try {
      kept = "; the save as it was is kept as " + KeepAside().string();
    } catch (const RunError& e) {
      kept = std::string("; no copy of the save could be kept: ") + e.what();
    }
    Platform::Log::Warning("The game reads the default of these values and cuts dragon counts to what the paths hold" +
                           kept);
    for (const auto& [key, value] : ClampedDragonCounts(values, limits)) store->SetInt(key, std::get<int32_t>(value));
    store->Save();
  }
  save.store = std::move(store);
  return save;
}

fs::path SaveFolder::KeepAside() const {
  std::string base = prefsFile().string() + ".unreadable-" + Platform::SaveFileStamp();
  fs::path target = base;
  for (int n = 1; fs::exists(target); ++n) target = base + "-" + std::to_string(n);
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
  std::sort(found.begin(), found.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() > b.filename(); });
  return found;
}

void SaveFolder::Prune() {
  std::vector<fs::path> all = Backups();
  for (size_t i = kKeptBackups; i < all.size(); ++i) RemoveDatabaseFiles(all[i]);
  // Backups that a killed start left half-made.
  std::error_code ec;
  for (fs::directory_iterator it(backupsDir(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() > kPartialSuffix.size() &&
        name.compare(name.size() - kPartialSuffix.size(), kPartialSuffix.size(), kPartialSuffix) == 0) {
      RemoveDatabaseFiles(it->path());
    }
  }
}

void SaveFolder::Restore(int number, const SaveLimits& limits) {
  SaveFolderLock lock = Lock("no backup is restored");
  std::vector<fs::path> all = Backups();
  if (all.empty()) throw UsageError("there are no backups in " + backupsDir().string());
  if (number < 1 || static_cast<size_t>(number) > all.size()) {
    throw UsageError("there is no backup " + std::to_string(number) + "; the backups are numbered 1 to " +
                     std::to_string(all.size()) + " (see save backups)");
  }
  fs::path chosen = all[static_cast<size_t>(number) - 1];
  // Both throw before anything changes.
  std::vector<SaveFault> faults = CheckSaveValues(Read(chosen), limits);
  if (!faults.empty()) {
    throw UsageError(FaultLines(chosen.string(), faults, [](const std::string& key) { return Clipped(key); }));
  }
  // The current save is kept first; the chosen backup is pruned only after it was put back.
  BackupWithoutPruning();
  std::error_code ec;
  fs::create_directories(_dir, ec);
  CopyDatabase(chosen, prefsFile(), false);
  Prune();
}

std::vector<std::string> SaveFolder::Export(const fs::path& file, const SaveLimits& limits) const {
  if (!HasSave()) throw RunError("there is no save in " + _dir.string() + " yet");
  SaveValues values = Read(prefsFile());
  WriteThrough(file, ToJson(values));
  std::vector<std::string> warnings;
  for (const SaveFault& f : CheckSaveValues(values, limits)) {
    warnings.push_back(Where(prefsFile().string(), Clipped(f.key), f.what));
  }
  return warnings;
}

void SaveFolder::WriteThrough(const fs::path& file, const std::string& text) {
  // A link or something that is no plain file (a terminal, a pipe, /dev/stdout) is written
  // through, never replaced by a file of its own; a plain file is replaced whole.
  std::error_code ec;
  fs::file_status link = fs::symlink_status(file, ec);
  if (!ec && fs::exists(link) && (fs::is_symlink(link) || !fs::is_regular_file(link))) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    int error = out ? 0 : errno;
    bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) throw RunError("cannot write " + file.string() + ": " + std::strerror(error ? error : errno));
    return;
  }
  WriteFile(file, text);
}

void SaveFolder::Import(const fs::path& file, const SaveLimits& limits, bool force) {
  std::string error;
  std::optional<std::string> text = ReadFile(file, kMaxImportBytes, error);
  if (!text) throw UsageError(file.string() + ": " + error);
  SaveValues values = FromJson(*text, file.string());
  std::vector<SaveFault> faults = CheckSaveValues(values, limits);
  if (!faults.empty()) {
    throw UsageError(
        FaultLines(file.string(), faults, [](const std::string& key) { return "values.\"" + Clipped(key) + "\""; }));
  }
  if (!force && !HoldsProgress(values)) {
    throw UsageError(Where(file.string(), "values",
                           "holds no progress of the game; importing it starts the game anew (--force does that)"));
  }
  SaveFolderLock lock = Lock("nothing is imported");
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
