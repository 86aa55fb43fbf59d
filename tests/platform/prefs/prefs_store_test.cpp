// The prefs store: values in memory, one transaction per Save, and a save file that cannot be
// read is kept aside, never overwritten.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/sqlite_prefs.h"

namespace Pelmora::Platform {
namespace {

namespace fs = std::filesystem;

class SqlitePrefsTest : public ::testing::Test {
 protected:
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

TEST_F(SqlitePrefsTest, SetsReachTheFileOnlyAtSave) {
  SqlitePrefs p(file);
  p.SetInt("A", 1);
  p.SetInt("B", 2);
  EXPECT_EQ(RowCount(), 0);
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(RowCount(), 2);
}

TEST_F(SqlitePrefsTest, FileOfAnotherKindIsMovedAsideUntouched) {
  const std::string garbage = "this is not a save file at all, just some bytes\n";
  WriteFile(garbage);
  LogCapture log;
  SqlitePrefs p(file);
  ASSERT_FALSE(p.movedAside().empty());
  EXPECT_EQ(ReadAll(p.movedAside()), garbage) << "the unreadable file is kept as it was";
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_NE(log.entries()[0].message.find("cannot be read"), std::string::npos);
  EXPECT_NE(log.entries()[0].message.find(p.movedAside().string()), std::string::npos);
  p.SetInt("A", 1);
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(ReadAll(p.movedAside()), garbage);
  EXPECT_EQ(RowCount(), 1);
}

TEST_F(SqlitePrefsTest, DamagedStoreIsMovedAside) {
  {
    SqlitePrefs p(file);
    for (int i = 0; i < 200; ++i) p.SetString("KEY_" + std::to_string(i), std::string(100, 'x'));
    ASSERT_TRUE(p.Save());
  }
  // Fold the write-ahead log in, then overwrite the middle of the file.
  {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::string bytes = ReadAll(file);
  ASSERT_GT(bytes.size(), 8192u);
  for (size_t i = 4096; i < 8192; ++i) bytes[i] = static_cast<char>(0xA5);
  WriteFile(bytes);
  LogCapture log;
  SqlitePrefs p(file);
  ASSERT_FALSE(p.movedAside().empty());
  EXPECT_EQ(ReadAll(p.movedAside()), bytes);
  EXPECT_FALSE(p.HasKey("KEY_0")) << "nothing of a damaged file is taken in";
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
