#include "app/save_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "platform/log/log.h"
#include "platform/prefs/sqlite_prefs.h"
#include "support/temp_dir.h"

namespace Pelmora::App {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

class SaveFolderTest : public ::testing::Test {
 protected:
  // Writes `values` into the folder's save through the game's store.
  void MakeSave(const SaveValues& values) {
    Platform::SqlitePrefs store(folder.prefsFile());
    for (const auto& [key, value] : values) {
      if (auto* i = std::get_if<int32_t>(&value)) {
        store.SetInt(key, *i);
      } else {
        store.SetString(key, std::get<std::string>(value));
      }
    }
    ASSERT_TRUE(store.Save());
  }
  SaveValues Current() const { return SaveFolder::Read(folder.prefsFile()); }

  Testing::TempDir dir;
  SaveFolder folder{dir.path() / "save"};
  const SaveValues progress{{"ARENA_LEVEL", 2}, {"Currency", "1234.5"}, {"TRUCKS_WITH_LEVEL1_COUNT", 7},
                            {"IS_FIRST_PLAY", 1}, {"Level", "AAEAAAD/////AQAAAAAAAAAEAQAAAAxTeXN0ZW0uSW50MzIBAAAAB21fdmFsdWUACAIAAAAL"}};
};

TEST_F(SaveFolderTest, ExportThenImportGivesBackTheSameProgress) {
  MakeSave(progress);
  fs::path file = dir / "progress.json";
  folder.Export(file);
  std::string json = Slurp(file);
  EXPECT_NE(json.find("\"ARENA_LEVEL\": 2"), std::string::npos) << json;
  EXPECT_NE(json.find("\"Currency\": \"1234.5\""), std::string::npos) << json;

  SaveFolder other(dir.path() / "other");
  other.Import(file);
  EXPECT_EQ(SaveFolder::Read(other.prefsFile()), progress);
  // The store of the game reads the imported save, integers as integers and texts as texts.
  Platform::SqlitePrefs store(other.prefsFile());
  EXPECT_EQ(store.GetInt("ARENA_LEVEL"), 2);
  EXPECT_EQ(store.GetString("Currency"), "1234.5");
}

TEST_F(SaveFolderTest, ImportReplacesTheWholeSaveAfterBackingItUp) {
  MakeSave({{"ARENA_LEVEL", 4}, {"OLD_KEY", 9}});
  fs::path file = dir / "progress.json";
  Write(file, SaveFolder::ToJson(progress));
  folder.Import(file);
  EXPECT_EQ(Current(), progress);
  std::vector<fs::path> backups = folder.Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(SaveFolder::Read(backups[0]), (SaveValues{{"ARENA_LEVEL", 4}, {"OLD_KEY", 9}}));
}

struct BrokenImport {
  const char* name;
  const char* text;
  const char* message;  // after "FILE: "
};
// Cases print as their names.
void PrintTo(const BrokenImport& c, std::ostream* os) { *os << c.name; }

class ImportOfABrokenFile : public SaveFolderTest, public ::testing::WithParamInterface<BrokenImport> {};

TEST_P(ImportOfABrokenFile, ChangesNothingAndSaysWhatIsWrong) {
  MakeSave(progress);
  std::string before = Slurp(folder.prefsFile());
  fs::path file = dir / "broken.json";
  Write(file, GetParam().text);
  try {
    folder.Import(file);
    FAIL() << "imported";
  } catch (const UsageError& e) {
    EXPECT_EQ(e.what(), file.string() + ": " + GetParam().message);
  }
  EXPECT_EQ(Current(), progress);
  EXPECT_EQ(Slurp(folder.prefsFile()), before);
  EXPECT_TRUE(folder.Backups().empty());
  EXPECT_FALSE(fs::exists(folder.dir() / "prefs.db.import"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImportOfABrokenFile,
    ::testing::Values(
        BrokenImport{"Empty", "",
                     "not JSON: parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
                     "input; expected '[', '{', or a literal"},
        BrokenImport{"CutShort", R"({"format": "pelmora-save", "version": 1, "values": {"A": 1)",
                     "not JSON: parse error at line 1, column 59: syntax error while parsing object - unexpected end "
                     "of input; expected '}'"},
        BrokenImport{"NotAnObject", "[1, 2]", "the file must hold one JSON object"},
        BrokenImport{"NoFormat", R"({"version": 1, "values": {}})",
                     "format: must be \"pelmora-save\" (a file of save export)"},
        BrokenImport{"OtherVersion", R"({"format": "pelmora-save", "version": 2, "values": {}})", "version: must be 1"},
        BrokenImport{"UnknownField", R"({"format": "pelmora-save", "version": 1, "values": {}, "extra": 0})",
                     "extra: unknown field"},
        BrokenImport{"NoValues", R"({"format": "pelmora-save", "version": 1})",
                     "values: must be an object of keys and values"},
        BrokenImport{"FloatValue", R"({"format": "pelmora-save", "version": 1, "values": {"A": 1, "B": 2.5}})",
                     "values.\"B\": must be a whole number or a text, not 2.5"},
        BrokenImport{"TooLarge", R"({"format": "pelmora-save", "version": 1, "values": {"A": 2147483648}})",
                     "values.\"A\": the integer 2147483648 is outside -2147483648..2147483647"},
        BrokenImport{"TooSmall", R"({"format": "pelmora-save", "version": 1, "values": {"A": -2147483649}})",
                     "values.\"A\": the integer -2147483649 is outside -2147483648..2147483647"},
        BrokenImport{"NullValue", R"({"format": "pelmora-save", "version": 1, "values": {"A": null}})",
                     "values.\"A\": must be a whole number or a text, not null"},
        BrokenImport{"EmptyKey", R"({"format": "pelmora-save", "version": 1, "values": {"": 1}})",
                     "values: a key is empty"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SaveFolderTest, ImportAndRestoreCopeWithASaveOfAnotherPageSize) {
  // A save made with 64 KiB pages, as another version of the store might have made it.
  fs::create_directories(folder.dir());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.prefsFile().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA page_size=65536; PRAGMA journal_mode=WAL; "
                         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID; "
                         "INSERT INTO prefs VALUES ('ARENA_LEVEL', 3)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Write(dir / "progress.json", SaveFolder::ToJson(progress));
  folder.Import(dir / "progress.json");
  EXPECT_EQ(Current(), progress);
  folder.Restore(1);
  EXPECT_EQ(Current(), (SaveValues{{"ARENA_LEVEL", 3}}));
  Platform::SqlitePrefs store(folder.prefsFile());
  EXPECT_EQ(store.GetInt("ARENA_LEVEL"), 3);
}

TEST_F(SaveFolderTest, ImportOfAMissingFileIsAUsageError) {
  MakeSave(progress);
  EXPECT_THROW(folder.Import(dir / "nowhere.json"), UsageError);
  EXPECT_EQ(Current(), progress);
}

TEST_F(SaveFolderTest, ExportWithoutASaveFails) {
  EXPECT_THROW(folder.Export(dir / "out.json"), RunError);
  EXPECT_FALSE(fs::exists(dir / "out.json"));
}

TEST_F(SaveFolderTest, BackupOfNoSaveMakesNothing) {
  EXPECT_TRUE(folder.Backup().empty());
  EXPECT_TRUE(folder.Backups().empty());
}

TEST_F(SaveFolderTest, KeepsTheNewestTenBackupsNewestFirst) {
  for (int32_t i = 1; i <= 12; ++i) {
    MakeSave({{"ARENA_LEVEL", i}});
    EXPECT_FALSE(folder.Backup().empty());
  }
  std::vector<fs::path> backups = folder.Backups();
  ASSERT_EQ(backups.size(), SaveFolder::kKeptBackups);
  EXPECT_EQ(SaveFolder::Read(backups.front()).at("ARENA_LEVEL"), SaveValue(12));
  EXPECT_EQ(SaveFolder::Read(backups.back()).at("ARENA_LEVEL"), SaveValue(3));
  // A backup is one file: no write-ahead log beside it.
  for (const fs::path& b : backups) EXPECT_FALSE(fs::exists(b.string() + "-wal")) << b;
}

TEST_F(SaveFolderTest, RestorePutsABackupBackAndKeepsTheCurrentSave) {
  MakeSave({{"ARENA_LEVEL", 1}});
  folder.Backup();
  MakeSave({{"ARENA_LEVEL", 2}});
  folder.Backup();
  MakeSave({{"ARENA_LEVEL", 3}});
  folder.Restore(2);
  EXPECT_EQ(Current().at("ARENA_LEVEL"), SaveValue(1));
  std::vector<fs::path> backups = folder.Backups();
  ASSERT_EQ(backups.size(), 3u);
  EXPECT_EQ(SaveFolder::Read(backups.front()).at("ARENA_LEVEL"), SaveValue(3));
  // The store of the game opens the restored save.
  Platform::SqlitePrefs store(folder.prefsFile());
  EXPECT_EQ(store.GetInt("ARENA_LEVEL"), 1);
}

TEST_F(SaveFolderTest, RestoreOfTheOldestOfAFullSetStillWorks) {
  for (int32_t i = 1; i <= 10; ++i) {
    MakeSave({{"ARENA_LEVEL", i}});
    folder.Backup();
  }
  MakeSave({{"ARENA_LEVEL", 99}});
  folder.Restore(10);
  EXPECT_EQ(Current().at("ARENA_LEVEL"), SaveValue(1));
  EXPECT_EQ(folder.Backups().size(), SaveFolder::kKeptBackups);
  EXPECT_EQ(SaveFolder::Read(folder.Backups().front()).at("ARENA_LEVEL"), SaveValue(99));
}

TEST_F(SaveFolderTest, RestoreOfANumberNotInTheListChangesNothing) {
  MakeSave(progress);
  EXPECT_THROW(folder.Restore(1), UsageError);
  folder.Backup();
  try {
    folder.Restore(2);
    FAIL();
  } catch (const UsageError& e) {
    EXPECT_EQ(std::string(e.what()), "there is no backup 2; the backups are numbered 1 to 1 (see save backups)");
  }
  EXPECT_EQ(Current(), progress);
  EXPECT_EQ(folder.Backups().size(), 1u);
}

TEST_F(SaveFolderTest, RestoreOfADamagedBackupChangesNothing) {
  MakeSave({{"ARENA_LEVEL", 1}});
  fs::path backup = folder.Backup();
  Write(backup, "this is not a database, only text long enough to be looked at by the reader......");
  MakeSave(progress);
  EXPECT_THROW(folder.Restore(1), RunError);
  EXPECT_EQ(Current(), progress);
  EXPECT_EQ(folder.Backups().size(), 1u);
}

TEST_F(SaveFolderTest, AnUnreadableSaveIsNeitherBackedUpNorExportedNorReplaced) {
  fs::create_directories(folder.dir());
  Write(folder.prefsFile(), "garbage that is no database at all, and long enough to be looked at.........");
  EXPECT_THROW(folder.Backup(), RunError);
  EXPECT_THROW(folder.Export(dir / "out.json"), RunError);
  Write(dir / "good.json", SaveFolder::ToJson(progress));
  EXPECT_THROW(folder.Import(dir / "good.json"), RunError);
  EXPECT_EQ(Slurp(folder.prefsFile()), "garbage that is no database at all, and long enough to be looked at.........");
}

}  // namespace
}  // namespace Pelmora::App
