// The prefs store: values in memory, one transaction per Save, and a save file that cannot be
// read is kept aside, never overwritten.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/sqlite_prefs.h"
#include "support/child_process.h"

namespace Pelmora::Platform {
namespace {

namespace fs = std::filesystem;

class SqlitePrefsTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pelmora-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    file = dir / "nested" / "prefs.db";
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void WriteFile(const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // Rows of the file as another process would read them.
  int RowCount() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr);
    int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
  }

  // Runs `sql` on the file through a plain connection.
  void Sql(const std::string& sql) {
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    char* error = nullptr;
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(error, nullptr) << error << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
  }
  // A store of `count` values, closed cleanly.
  void MakeStore(int count) {
    SqlitePrefs p(file);
    for (int i = 0; i < count; ++i) p.SetString("KEY_" + std::to_string(i), std::string(100, 'x'));
    ASSERT_TRUE(p.Save());
  }
  // Files of the folder whose name says they were moved aside.
  int MovedAsideCount() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(file.parent_path())) {
      n += e.path().filename().string().find(".unreadable-") != std::string::npos;
    }
    return n;
  }

  fs::path dir, file;
};

TEST(PrefsBackendTest, GetsGiveTheDefaultForAbsentKeysAndOtherTypes) {
  MemoryPrefs p;
  EXPECT_FALSE(p.HasKey("Currency"));
  EXPECT_EQ(p.GetInt("Currency", 7), 7);
  EXPECT_EQ(p.GetString("Currency", "none"), "none");
  p.SetString("Currency", "12.5");
  p.SetInt("ARENA_LEVEL", -3);
  EXPECT_TRUE(p.HasKey("Currency"));
  EXPECT_EQ(p.GetString("Currency"), "12.5");
  EXPECT_EQ(p.GetInt("Currency", 7), 7) << "a string is not read as an integer";
  EXPECT_EQ(p.GetString("ARENA_LEVEL", "x"), "x");
  EXPECT_EQ(p.GetInt("ARENA_LEVEL"), -3);
  EXPECT_EQ(p.PendingCount(), 2u);
  EXPECT_TRUE(p.Save());
  EXPECT_EQ(p.PendingCount(), 0u);
}

// A backend that refuses its commits while `refuse` is set and keeps what it was given.
class RefusingPrefs : public PrefsBackend {
 public:
  bool refuse = false;
  int tries = 0;
  std::set<std::string> written;

 protected:
  bool Persist(const std::map<std::string, Value>& values, const std::set<std::string>& changed,
               std::string& why) override {
    (void)values;
    ++tries;
    if (refuse) {
      why = "the disk is full";
      return false;
    }
    written.insert(changed.begin(), changed.end());
    return true;
  }
};

// A save that fails keeps every change, says so once, tries again at its pace and writes all the
// kept changes together once the backend takes them.
TEST(PrefsBackendTest, AFailedSaveKeepsItsChangesAndIsRetriedUntilItWorks) {
  RefusingPrefs p;
  p.retrySeconds = 1000;
  p.refuse = true;
  LogCapture log;
  p.SetInt("TRUCKS_WITH_LEVEL1_COUNT", 4);
  p.SetString("Currency", "12");
  EXPECT_FALSE(p.Save());
  EXPECT_TRUE(p.failing());
  EXPECT_EQ(p.failure(), "the disk is full");
  EXPECT_EQ(p.PendingCount(), 2u);
  p.SetInt("INCOME_LEVEL", 1);
  EXPECT_FALSE(p.Save()) << "a save while failing waits for the retry";
  p.RetryPending();
  EXPECT_EQ(p.tries, 1) << "neither tried the backend before the retry is due";
  EXPECT_FALSE(p.Flush());
  EXPECT_EQ(p.tries, 2) << "a flush tries at once";
  ASSERT_EQ(log.entries().size(), 1u) << "one line for one cause, not one per try";
  EXPECT_NE(log.entries()[0].message.find("Progress is not being saved: the disk is full"), std::string::npos);

  p.refuse = false;
  p.retrySeconds = 0;
  p.RetryPending();
  EXPECT_FALSE(p.failing());
  EXPECT_EQ(p.PendingCount(), 0u);
  EXPECT_EQ(p.written, (std::set<std::string>{"Currency", "INCOME_LEVEL", "TRUCKS_WITH_LEVEL1_COUNT"}));
  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_NE(log.entries()[1].message.find("saved again"), std::string::npos);
  p.RetryPending();
  EXPECT_EQ(p.tries, 3) << "a store that works is not retried";
}

TEST_F(SqlitePrefsTest, ValuesSurviveReopening) {
  {
    SqlitePrefs p(file);
    p.SetInt("INCOME_LEVEL", 4);
    p.SetInt("ARENA_LEVEL", 2147483647);
    p.SetString("Currency", "1234.5");
    p.SetString("Empty", "");
    ASSERT_TRUE(p.Save());
    p.SetInt("INCOME_LEVEL", 5);
    ASSERT_TRUE(p.Save());
    p.SetInt("NOT_SAVED", 1);  // set but never saved
  }
  SqlitePrefs again(file);
  EXPECT_TRUE(again.movedAside().empty());
  EXPECT_EQ(again.GetInt("INCOME_LEVEL"), 5);
  EXPECT_EQ(again.GetInt("ARENA_LEVEL"), 2147483647);
  EXPECT_EQ(again.GetString("Currency"), "1234.5");
  EXPECT_TRUE(again.HasKey("Empty"));
  EXPECT_FALSE(again.HasKey("NOT_SAVED"));
}

// The value of `key` in a copy of the main file alone, without its WAL, as a power cut that
// lost the WAL would leave it; empty when the copy cannot be read.
std::string InMainFileAlone(const fs::path& file, const std::string& key) {
  const fs::path copy = file.string() + ".alone";
  std::error_code ec;
  fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
  std::string value;
  sqlite3* db = nullptr;
  if (!ec && sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)) {
        value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  fs::remove(copy, ec);
  return value;
}

// Waits until the main file alone holds `value` under `key`; false when it never does (the
// background checkpoints run within a second or two; the bound only keeps a broken one from
// hanging the test).
bool MainFileReaches(const fs::path& file, const std::string& key, const std::string& value) {
  for (int i = 0; i < 600; ++i) {
    if (InMainFileAlone(file, key) == value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Without a checkpoint the main file keeps the state of the start and the WAL grows for the whole
// session; then a power cut that takes the WAL loses the session.
TEST_F(SqlitePrefsTest, BackgroundCheckpointsKeepTheMainFileCurrentAndRestartTheWal) {
  SqlitePrefs p(file);
  const fs::path wal = file.string() + "-wal";
  const int round = 3 * SqlitePrefs::kCheckpointPages;
  int n = 0;
  auto saveRound = [&] {
    for (int i = 0; i < round; ++i) {
      p.SetString("Currency", std::to_string(++n));
      p.SetInt("TRUCKS_WITH_LEVEL1_COUNT", n);
      ASSERT_TRUE(p.Save());
    }
  };
  saveRound();
  ASSERT_TRUE(MainFileReaches(file, "Currency", std::to_string(n))) << "holds " << InMainFileAlone(file, "Currency");
  const uintmax_t walAfterOneRound = fs::file_size(wal);
  saveRound();
  ASSERT_TRUE(MainFileReaches(file, "Currency", std::to_string(n))) << "holds " << InMainFileAlone(file, "Currency");
  // The second round wrote the WAL from its head again instead of after the first round's frames.
  EXPECT_LT(fs::file_size(wal), walAfterOneRound * 3 / 2) << "one round left " << walAfterOneRound << " bytes";
}

TEST_F(SqlitePrefsTest, SetsReachTheFileOnlyAtSave) {
  SqlitePrefs p(file);
  p.SetInt("A", 1);
  p.SetInt("B", 2);
  EXPECT_EQ(RowCount(), 0);
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(RowCount(), 2);
}

// Files that are really unreadable: each is moved aside untouched, with one message, and the
// game starts from a new, working store.
struct UnreadableCase {
  const char* name;
  std::function<void(SqlitePrefsTest&)> make;
  friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

class SqlitePrefsUnreadableTest : public SqlitePrefsTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(SqlitePrefsUnreadableTest, IsMovedAsideAndANewSaveStarts) {
  GetParam().make(*this);
  const std::string bytes = ReadAll(file);
  LogCapture log;
  std::unique_ptr<SqlitePrefs> p;
  ASSERT_NO_THROW(p = std::make_unique<SqlitePrefs>(file));
  ASSERT_FALSE(p->movedAside().empty());
  EXPECT_EQ(ReadAll(p->movedAside()), bytes) << "the unreadable file is kept as it was";
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_NE(log.entries()[0].message.find("cannot be read"), std::string::npos) << log.entries()[0].message;
  EXPECT_NE(log.entries()[0].message.find(p->movedAside().string()), std::string::npos);
  EXPECT_NE(log.entries()[0].message.find("starts from a new save"), std::string::npos);
  EXPECT_FALSE(p->HasKey("KEY_0")) << "nothing of an unreadable file is taken in";
  p->SetInt("A", 1);
  ASSERT_TRUE(p->Save());
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(ReadAll(p->movedAside()), bytes) << "the new save never writes to the moved file";
}

// Bytes of a cleanly closed store with some values, changed by `edit`.
std::function<void(SqlitePrefsTest&)> EditedStore(std::function<void(std::string&)> edit) {
  return [edit](SqlitePrefsTest& f) {
    f.MakeStore(200);
    std::string bytes = f.ReadAll(f.file);
    edit(bytes);
    f.WriteFile(bytes);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqlitePrefsUnreadableTest,
    ::testing::Values(UnreadableCase{"OneByte", [](SqlitePrefsTest& f) { f.WriteFile("x"); }},
                      UnreadableCase{"TextFile",
                                     [](SqlitePrefsTest& f) {
                                       std::string text;
                                       for (int i = 0; i < 3; ++i)
                                         text += "this is not a save file at all, just some bytes\n";
                                       f.WriteFile(text);
                                     }},
                      UnreadableCase{"HeaderOnly",
                                     [](SqlitePrefsTest& f) { f.WriteFile(std::string("SQLite format 3\0", 16)); }},
                      UnreadableCase{"OneByteShortOfItsPages", EditedStore([](std::string& b) { b.pop_back(); })},
                      UnreadableCase{"OneByteOverItsPages", EditedStore([](std::string& b) { b.push_back('\0'); })},
                      UnreadableCase{"LastPageMissing", EditedStore([](std::string& b) { b.resize(b.size() - 4096); })},
                      UnreadableCase{"SecondPageOverwritten", EditedStore([](std::string& b) {
                                       ASSERT_GT(b.size(), 8192u);
                                       for (size_t i = 4096; i < 8192; ++i) b[i] = static_cast<char>(0xA5);
                                     })},
                      UnreadableCase{"NullKey",
                                     [](SqlitePrefsTest& f) {
                                       f.Sql(
                                           "CREATE TABLE prefs (key TEXT, value); INSERT INTO prefs VALUES (NULL, 1)");
                                     }},
                      UnreadableCase{"BlobKey",
                                     [](SqlitePrefsTest& f) {
                                       f.MakeStore(1);
                                       f.Sql("INSERT INTO prefs VALUES (x'00ff', 1)");
                                     }},
                      UnreadableCase{"RealValue",
                                     [](SqlitePrefsTest& f) {
                                       f.MakeStore(1);
                                       f.Sql("INSERT INTO prefs VALUES ('Currency', 1.5)");
                                     }},
                      UnreadableCase{"IntegerOutOfRange",
                                     [](SqlitePrefsTest& f) {
                                       f.MakeStore(1);
                                       f.Sql("INSERT INTO prefs VALUES ('Currency', 1099511627776)");
                                     }},
                      UnreadableCase{"ForeignTable", [](SqlitePrefsTest& f) { f.Sql("CREATE TABLE other (x)"); }}),
    [](const ::testing::TestParamInfo<UnreadableCase>& p) { return std::string(p.param.name); });

// A save in rollback-journal mode whose writer died in the middle of a transaction: its cache
// spilled pages into the file and its journal stayed behind. SQLite rolls the journal back;
// the file is the save as it was before that transaction, not a damaged one.
TEST_F(SqlitePrefsTest, AnInterruptedRollbackTransactionIsRolledBackNotMovedAside) {
  MakeStore(3);
  Sql("PRAGMA journal_mode=DELETE");
  const uintmax_t before = fs::file_size(file);
  Testing::ChildResult died = Testing::RunInChild([&](int) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA cache_size=2; BEGIN; "
                 "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200) "
                 "INSERT INTO prefs SELECT 'BIG_' || x, hex(randomblob(1500)) FROM n",
                 nullptr, nullptr, nullptr);
    return 0;  // ends without COMMIT or close, as a killed game would
  });
  ASSERT_EQ(died.exitCode, 0) << died.output;
  ASSERT_GT(fs::file_size(file), before) << "the transaction reached the file";
  ASSERT_GT(fs::file_size(file.string() + "-journal"), 0u) << "and left its journal";
  LogCapture log;
  SqlitePrefs p(file);
  EXPECT_TRUE(p.movedAside().empty());
  EXPECT_TRUE(log.entries().empty()) << log.entries()[0].message;
  EXPECT_TRUE(p.HasKey("KEY_2"));
  EXPECT_FALSE(p.HasKey("BIG_1")) << "the unfinished transaction is rolled back";
}

TEST_F(SqlitePrefsTest, EmptyFileIsReused) {
  WriteFile("");
  LogCapture log;
  SqlitePrefs p(file);
  EXPECT_TRUE(p.movedAside().empty());
  EXPECT_TRUE(log.entries().empty());
  p.SetInt("A", 1);
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(RowCount(), 1);
}

// Failures of the moment: the open stops with an error naming the file and the cause, and
// every file stays as it was, so the next start reads the save.
struct TransientCase {
  const char* name;
  const char* cause;        // a part of the error's message
  const char* journalMode;  // the store's journal mode before the failure
  // Opens the store at `file` the way the failure happens; returns the error's message, or
  // "opened" when the store opened.
  std::function<std::string(const fs::path& file)> open;
  friend void PrintTo(const TransientCase& c, std::ostream* os) { *os << c.name; }
};

class SqlitePrefsTransientTest : public SqlitePrefsTest, public ::testing::WithParamInterface<TransientCase> {};

std::string OpenMessage(const fs::path& file) {
  try {
    SqlitePrefs p(file);
    return "opened";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

// OpenMessage in a child after `limit` has lowered what the child may use.
std::function<std::string(const fs::path&)> InChild(std::function<void()> limit) {
  return [limit](const fs::path& file) {
    return Testing::RunInChild([&](int out) {
             limit();
             Testing::WriteAll(out, OpenMessage(file));
             return 0;
           })
        .output;
  };
}

TEST_P(SqlitePrefsTransientTest, StopsAndLeavesTheSaveAsItWas) {
  const TransientCase& c = GetParam();
  MakeStore(3);
  Sql(std::string("PRAGMA journal_mode=") + c.journalMode);
  const std::string bytes = ReadAll(file);
  LogCapture log;
  std::string message = c.open(file);
  fs::permissions(file.parent_path(), fs::perms::owner_all);
  EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  EXPECT_NE(message.find(c.cause), std::string::npos) << message;
  EXPECT_TRUE(log.entries().empty()) << log.entries()[0].message;
  EXPECT_EQ(MovedAsideCount(), 0);
  EXPECT_TRUE(ReadAll(file) == bytes) << "the save is not written";
  SqlitePrefs again(file);
  EXPECT_TRUE(again.movedAside().empty());
  EXPECT_TRUE(again.HasKey("KEY_2"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SqlitePrefsTransientTest,
    ::testing::Values(TransientCase{"LockedPastTheBusyTimeout", "locked", "DELETE",
                                    [](const fs::path& file) {
                                      sqlite3* other = nullptr;
                                      sqlite3_open(file.c_str(), &other);
                                      sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
                                      std::string message = OpenMessage(file);
                                      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                                      sqlite3_close(other);
                                      return message;
                                    }},
                      TransientCase{"OutOfDescriptors", "open files", "WAL", InChild([] {
                                      rlimit few{64, 64};
                                      ::setrlimit(RLIMIT_NOFILE, &few);
                                      int last = -1;
                                      for (int fd; (fd = ::dup(0)) >= 0;) last = fd;
                                      // Two stay free: the store needs more, the sanitizers' checks need two.
                                      ::close(last);
                                      ::close(last - 1);
                                    })},
                      TransientCase{"DiskFull", "cannot be opened now", "WAL", InChild([] {
                                      std::signal(SIGXFSZ, SIG_IGN);
                                      rlimit none{0, 0};
                                      ::setrlimit(RLIMIT_FSIZE, &none);
                                    })},
                      TransientCase{"ReadOnlyFileInAWritableFolder", "cannot be written", "WAL",
                                    [](const fs::path& file) {
                                      fs::permissions(
                                          file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
                                      std::string message;
                                      if (::geteuid() != 0) {
                                        message = OpenMessage(file);
                                      } else {
                                        // Root writes any file: open it as an unprivileged owner of the folder.
                                        const uid_t nobody = 65534;
                                        const fs::path folder = file.parent_path();
                                        EXPECT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
                                        message = InChild([] {
                                          if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
                                        })(file);
                                        EXPECT_EQ(::chown(folder.c_str(), 0, 0), 0);
                                      }
                                      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
                                      return message;
                                    }},
                      TransientCase{"ReadOnlyFolder", "cannot be written", "WAL",
                                    [](const fs::path& file) {
                                      const fs::path folder = file.parent_path();
                                      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
                                      if (::geteuid() != 0) return OpenMessage(file);
                                      // Root writes any folder: open it as an unprivileged owner of the folder.
                                      const uid_t nobody = 65534;
                                      auto own = [&](uid_t who) {
                                        EXPECT_EQ(::chown(folder.c_str(), who, who), 0);
                                        for (const auto& entry : fs::directory_iterator(folder)) {
                                          EXPECT_EQ(::chown(entry.path().c_str(), who, who), 0);
                                        }
                                      };
                                      own(nobody);
                                      std::string message = InChild([] {
                                        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
                                      })(file);
                                      own(0);
                                      return message;
                                    }}),
    [](const ::testing::TestParamInfo<TransientCase>& p) { return std::string(p.param.name); });

// The disk fills up in the middle of a session: the saves fail, the store says so and keeps
// the changes; when room comes back the next retry writes them, and they are in the file.
TEST_F(SqlitePrefsTest, SavesThatFailForAFullDiskAreWrittenWhenThereIsRoomAgain) {
  MakeStore(3);
  Testing::ChildResult child = Testing::RunInChild([&](int out) {
    std::signal(SIGXFSZ, SIG_IGN);
    SqlitePrefs p(file);
    p.retrySeconds = 0;
    rlimit full{0, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &full);
    for (int32_t i = 1; i <= 3; ++i) {
      p.SetInt("TRUCKS_WITH_LEVEL1_COUNT", i);
      if (p.Save()) return 3;
    }
    if (!p.failing() || p.PendingCount() != 1) return 4;
    Testing::WriteAll(out, p.failure());
    rlimit room{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &room);
    p.RetryPending();
    return p.failing() || p.PendingCount() != 0 ? 5 : 0;
  });
  ASSERT_EQ(child.exitCode, 0) << child.output;
  EXPECT_NE(child.output.find(file.string()), std::string::npos) << child.output;
  SqlitePrefs again(file);
  EXPECT_EQ(again.GetInt("TRUCKS_WITH_LEVEL1_COUNT"), 3);
  EXPECT_TRUE(again.HasKey("KEY_2"));
}

TEST_F(SqlitePrefsTest, SecondUnreadableFileGetsItsOwnName) {
  LogCapture log;
  WriteFile("garbage one");
  fs::path first = SqlitePrefs(file).movedAside();
  fs::remove(file);
  WriteFile("garbage two");
  fs::path second = SqlitePrefs(file).movedAside();
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadAll(first), "garbage one");
  EXPECT_EQ(ReadAll(second), "garbage two");
}

TEST(PrefsStoreTest, DefaultFileFollowsXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(SqlitePrefs::DefaultFile(), fs::path("/tmp/xdg-test/pelmora/prefs.db"));
  ::unsetenv("XDG_DATA_HOME");
  if (const char* home = std::getenv("HOME")) {
    EXPECT_EQ(SqlitePrefs::DefaultFile(), fs::path(home) / ".local/share/pelmora/prefs.db");
  }
  if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(PrefsStoreTest, FacadeUsesTheInstalledBackend) {
  auto previous = PrefsStore::Use(std::make_unique<MemoryPrefs>());
  PrefsStore::SetInt("K", 3);
  EXPECT_EQ(PrefsStore::GetInt("K"), 3);
  auto mine = PrefsStore::Use(std::move(previous));
  EXPECT_EQ(mine->GetInt("K"), 3);
  EXPECT_FALSE(PrefsStore::HasKey("K"));
}

}  // namespace
}  // namespace Pelmora::Platform
