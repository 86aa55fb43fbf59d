/*
 * Checks a save folder from the outside: its SQLite save, the JSON files it exports and imports,
 * its numbered backups, and the lock that keeps two users off it. Tests put a save in place
 * through the game's store, or damage one through plain SQLite or raw bytes, then run one command
 * and read the files back. Three tables hold the broken inputs, the refused commands and the
 * damaged folders a game may start on. The rule running through them is that a refused command
 * leaves the save and its backups as they were, while a successful replacement first backs up what
 * it replaces.
 */
#include "app/save_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "app/command_line.h"
#include "app/save_folder_check.h"
#include "platform/log/log.h"
#include "platform/prefs/sqlite_prefs.h"
#include "support/temp_dir.h"

namespace Pelmora::App {
namespace {

namespace fs = std::filesystem;

// Reads bytes without any newline conversion, so two results can be compared as exact file
// contents. A file that cannot be opened gives an empty string, so callers comparing before and
// after need the file to exist first.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the whole content of an existing file but does not create parent folders. The temporary
// stream closes at the end of the statement, so the bytes are written out before the caller goes
// on.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The members are public because the lambdas in the tables below are not members of the class and
// reach them through a reference.
class SaveFolderTest : public ::testing::Test {
 public:
  // Writes `values` into the folder's save through the game's store.
  void MakeSave(const SaveValues& values) {
    // The store is local, so its connection is gone before the test reads, damages or replaces the
    // file.
    Platform::SqlitePrefs store(folder.prefsFile());
    for (const auto& [key, value] : values) {
      // The kind of the value picks the setter. It must not be lost, because the checks tell the
      // integer 2 from the text "2".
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
  // Declared after `dir`, because members are initialised in declaration order and this one uses
  // the path of `dir`.
  SaveFolder folder{dir.path() / "save"};
  // Four arenas whose three dragon paths hold 15, 20, 25 and 30 dragons.
  const SaveLimits limits{4, 10, 4, {15, 20, 25, 30}, {7, 8, 10}};
  // Must stay within `limits`, since many tests import it and expect success: arena level 2 allows
  // 25 dragons, and 7 fit. It mixes integers and texts so that a round trip covers both kinds.
  const SaveValues progress{{"ARENA_LEVEL", 2},
                            {"Currency", "1234.5"},
                            {"TRUCKS_WITH_LEVEL1_COUNT", 7},
                            {"IS_FIRST_PLAY", 1},
                            {"Level", "AAEAAAD/////AQAAAAAAAAAEAQAAAAxTeXN0ZW0uSW50MzIBAAAAB21fdmFsdWUACAIAAAAL"}};
};

TEST_F(SaveFolderTest, ExportThenImportGivesBackTheSameProgress) {
  MakeSave(progress);
  fs::path file = dir / "progress.json";
  folder.Export(file, limits);
  // The quotes carry the kind of a value in the file: 2 without them is an integer, "1234.5" with
  // them a text.
  std::string json = Slurp(file);
  EXPECT_NE(json.find("\"ARENA_LEVEL\": 2"), std::string::npos) << json;
  EXPECT_NE(json.find("\"Currency\": \"1234.5\""), std::string::npos) << json;

  // A second folder that has no save yet, so whatever is read from it afterwards can only have
  // come from the file.
  SaveFolder other(dir.path() / "other");
  other.Import(file, limits);
  EXPECT_EQ(SaveFolder::Read(other.prefsFile()), progress);
  // The store of the game reads the imported save, integers as integers and texts as texts.
  Platform::SqlitePrefs store(other.prefsFile());
  EXPECT_EQ(store.GetInt("ARENA_LEVEL"), 2);
  EXPECT_EQ(store.GetString("Currency"), "1234.5");
}

TEST_F(SaveFolderTest, ImportReplacesTheWholeSaveAfterBackingItUp) {
  // The arena level is outside 0..3 and OLD_KEY is absent from the imported file. The backup must
  // carry both unchanged, since the save being replaced is not held to the limits, and OLD_KEY
  // must not survive in the new save.
  MakeSave({{"ARENA_LEVEL", 4}, {"OLD_KEY", 9}});
  fs::path file = dir / "progress.json";
  Write(file, SaveFolder::ToJson(progress));
  folder.Import(file, limits);
  EXPECT_EQ(Current(), progress);
  std::vector<fs::path> backups = folder.Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(SaveFolder::Read(backups[0]), (SaveValues{{"ARENA_LEVEL", 4}, {"OLD_KEY", 9}}));
}

// One file that Import must refuse. The name becomes part of the test's name, so it has to be
// unique and may hold only letters, digits and underscores.
struct BrokenImport {
  const char* name;
  std::string text;
  std::string message;  // after "FILE: ", one line a fault (each line after "FILE: ")
};
// Cases print as their names.
void PrintTo(const BrokenImport& c, std::ostream* os) { *os << c.name; }

// A file of save export with `values` (the text inside the braces).
std::string Values(const std::string& values) {
  // The two braces added at the end close `values` and then the whole object, so an empty argument
  // gives a well-formed file that holds no keys.
  return R"({"format": "pelmora-save", "version": 1, "values": {)" + values + "}}";
}

// SaveFolderTest derives from the plain test class and has no parameter, so the parameter
// interface is added here beside it.
class ImportOfABrokenFile : public SaveFolderTest, public ::testing::WithParamInterface<BrokenImport> {};

TEST_P(ImportOfABrokenFile, ChangesNothingAndSaysWhatIsWrong) {
  MakeSave(progress);
  // The raw bytes are kept as well as the values, because a save rewritten with equal values would
  // pass a comparison of values alone.
  std::string before = Slurp(folder.prefsFile());
  fs::path file = dir / "broken.json";
  Write(file, GetParam().text);
  try {
    folder.Import(file, limits);
    FAIL() << "imported";
  } catch (const UsageError& e) {
    std::string expected;
    // The path is known only at run time, so it is put before each line here. A file with three
    // faults gives three lines, each with the path. The faults come in key order rather than file
    // order: EveryFaultListed has Music first in the file but last in the message.
    std::istringstream lines(GetParam().message);
    for (std::string line; std::getline(lines, line);)
      expected += (expected.empty() ? "" : "\n") + file.string() + ": " + line;
    EXPECT_EQ(e.what(), expected);
  }
  EXPECT_EQ(Current(), progress);
  EXPECT_EQ(Slurp(folder.prefsFile()), before);
  EXPECT_TRUE(folder.Backups().empty());
  // The working file of an import must not stay behind beside the save.
  EXPECT_FALSE(fs::exists(folder.dir() / "prefs.db.import"));
}

// The ranges follow from the fixture's limits: 4 arenas allow levels 0..3, and without a saved
// arena level the paths hold 15 dragons, so 9 + 7 = 16 is too many although each count alone fits.
// The columns are one past the end of the text: in LongTextWithoutItsEnd 58 characters come before
// the 1000 x's, which gives 1059. Text read last is cut to 80 bytes including its opening quote,
// hence one quote and 79 x's. Changing the wrapper text or a repeat count moves these numbers.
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
                     "values: a key is empty"},
        // Values of the right kind that the game still cannot read.
        BrokenImport{"LevelNotASavedValue", Values(R"("Level": "xx")"),
                     R"(values."Level": "xx" is not a saved integer)"},
        BrokenImport{"MoneyInWords", Values(R"("Currency": "lots")"),
                     R"(values."Currency": "lots" is not an amount of money (a number such as 1234.5))"},
        BrokenImport{"NegativeMoney", Values(R"("Currency": "-5")"),
                     R"(values."Currency": "-5" is a negative amount of money)"},
        BrokenImport{"MoneyNotANumber", Values(R"("Currency": "nan")"),
                     R"(values."Currency": "nan" is not a finite amount of money)"},
        BrokenImport{"MoneyBeyondADouble", Values(R"("Currency": "1e999")"),
                     R"(values."Currency": "1e999" is not a finite amount of money)"},
        BrokenImport{"ArenaBeyondTheVillage", Values(R"("ARENA_LEVEL": 99)"),
                     R"(values."ARENA_LEVEL": 99 is outside 0..3 (the village has 4 arenas))"},
        BrokenImport{"LevelAsText", Values(R"("INCOME_LEVEL": "3")"),
                     R"(values."INCOME_LEVEL": must be an integer, not the text "3")"},
        BrokenImport{"SoundNotASwitch", Values(R"("Sound": 1)"),
                     R"(values."Sound": must be a text, not the integer 1)"},
        BrokenImport{
            "DragonsBeyondThePaths", Values(R"("ARENA_LEVEL": 1, "TRUCKS_WITH_LEVEL1_COUNT": 2147483647)"),
            R"(values."TRUCKS_WITH_LEVEL1_COUNT": 2147483647 is outside 0..20 (the paths of the saved arena hold 20 dragons))"},
        BrokenImport{
            "DragonsThatAddUpBeyondThePaths", Values(R"("TRUCKS_WITH_LEVEL1_COUNT": 9, "TRUCKS_WITH_LEVEL2_COUNT": 7)"),
            R"(values."TRUCKS_WITH_LEVEL2_COUNT": the dragons of every tier add up to 16, more than the 15 the paths of the saved arena hold)"},
        BrokenImport{"PathBeyondItsMost", Values(R"("PATH_0_CURRENT_MAX_TRUCKS_COUNT": 8)"),
                     R"(values."PATH_0_CURRENT_MAX_TRUCKS_COUNT": 8 is outside 0..7 (path 1 holds at most 7))"},
        BrokenImport{"EveryFaultListed", Values(R"("Music": "no", "ARENA_LEVEL": -1, "Currency": "")"),
                     "values.\"ARENA_LEVEL\": -1 is outside 0..3 (the village has 4 arenas)\n"
                     "values.\"Currency\": \"\" is not an amount of money (a number such as 1234.5)\n"
                     "values.\"Music\": \"no\" is not a saved switch"},
        BrokenImport{"NoProgressAtAll", Values(""),
                     "values: holds no progress of the game; importing it starts the game anew (--force does that)"},
        BrokenImport{"OnlyKeysTheGameDoesNotRead", Values(R"("OTHER": 1)"),
                     "values: holds no progress of the game; importing it starts the game anew (--force does that)"},
        // Input that reached the library's own failures or a crash.
        BrokenImport{"NumberBeyondADouble", Values(R"("ARENA_LEVEL": 1e400)"),
                     "not JSON: a number is too large for a save (number overflow parsing '1e400')"},
        BrokenImport{"NestedAHundredThousandDeep",
                     Values(R"("A": )" + std::string(100000, '[') + std::string(100000, ']')),
                     "values nested deeper than 16 levels; a save holds integers and texts only"},
        BrokenImport{"LongKey", Values("\"" + std::string(1000, 'k') + "\": [1]"),
                     "values.\"" + std::string(80, 'k') + "...\": must be a whole number or a text, not an array"},
        BrokenImport{"LongTextWithoutItsEnd",
                     R"({"format": "pelmora-save", "version": 1, "values": {"A": ")" + std::string(1000, 'x'),
                     "not JSON: parse error at line 1, column 1059: syntax error while parsing value - invalid string: "
                     "missing closing quote; last read: '\"" +
                         std::string(79, 'x') + "...'"},
        BrokenImport{"QuoteInTheTextReadLast",
                     R"({"format": "pelmora-save", "version": 1, "values": {"A": "it's )" + std::string(1000, 'x'),
                     "not JSON: parse error at line 1, column 1064: syntax error while parsing value - invalid string: "
                     "missing closing quote; last read: '\"it's " +
                         std::string(74, 'x') + "...'"},
        // Shown as \x7f, four bytes each: the quote still ends within its 80 bytes.
        BrokenImport{"ControlBytesInALongTextWithoutItsEnd",
                     R"({"format": "pelmora-save", "version": 1, "values": {"A": ")" + std::string(1000, '\x7f'),
                     "not JSON: parse error at line 1, column 1059: syntax error while parsing value - invalid string: "
                     "missing closing quote; last read: '\"" +
                         [] {
                           std::string shown;
                           // The opening quote and 19 escapes of 4 bytes make 1 + 76 = 77 bytes. A
                           // twentieth would make 81, and an escape is not cut in half.
                           for (int i = 0; i < 19; ++i) shown += "\\x7f";
                           return shown;
                         }() +
                         "...'"},
        // The library's own words around the text read last stay, whatever that text holds.
        BrokenImport{
            "MarkerInTheTextReadLast",
            R"({"format": "pelmora-save", "version": 1, "values": {"A": ")" + std::string(1000, 'x') + " last read: 'y",
            "not JSON: parse error at line 1, column 1073: syntax error while parsing value - invalid string: "
            "missing closing quote; last read: '\"" +
                std::string(79, 'x') + "...'"},
        BrokenImport{"WhatWasExpectedAfterALongTextReadLast", R"({"format" ")" + std::string(300, 'y'),
                     "not JSON: parse error at line 1, column 312: syntax error while parsing object separator - "
                     "invalid string: missing closing quote; last read: '\"" +
                         std::string(79, 'y') + "...'; expected ':'"},
        BrokenImport{"ControlBytesInAKey", Values("\"a\\u0007b\": 1.5"),
                     R"(values."a\x07b": must be a whole number or a text, not 1.5)"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SaveFolderTest, ImportAndRestoreCopeWithASaveOfAnotherPageSize) {
  // A save made with 64 KiB pages, as another version of the store might have made it.
  fs::create_directories(folder.dir());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.prefsFile().c_str(), &db), SQLITE_OK);
  // The order matters: the page size takes effect only while the database is still empty, and it
  // can no longer be changed once the file is in WAL mode. The table and its row therefore come
  // last.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA page_size=65536; PRAGMA journal_mode=WAL; "
                         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID; "
                         "INSERT INTO prefs VALUES ('ARENA_LEVEL', 3)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closing the last connection moves the write-ahead log into the database file, so the import
  // meets one complete file.
  sqlite3_close(db);
  Write(dir / "progress.json", SaveFolder::ToJson(progress));
  folder.Import(dir / "progress.json", limits);
  EXPECT_EQ(Current(), progress);
  // The import itself made this backup, so number 1 is the save with 64 KiB pages, which now has
  // to travel back the other way.
  folder.Restore(1, limits);
  EXPECT_EQ(Current(), (SaveValues{{"ARENA_LEVEL", 3}}));
  Platform::SqlitePrefs store(folder.prefsFile());
  EXPECT_EQ(store.GetInt("ARENA_LEVEL"), 3);
}

TEST_F(SaveFolderTest, ImportOfAMissingFileIsAUsageError) {
  MakeSave(progress);
  EXPECT_THROW(folder.Import(dir / "nowhere.json", limits), UsageError);
  EXPECT_EQ(Current(), progress);
}

TEST_F(SaveFolderTest, ExportWithoutASaveFails) {
  // The command is well formed but there is nothing to export, hence RunError rather than
  // UsageError. The next check makes sure that no empty output file is left behind.
  EXPECT_THROW(folder.Export(dir / "out.json", limits), RunError);
  EXPECT_FALSE(fs::exists(dir / "out.json"));
}

TEST_F(SaveFolderTest, BackupOfNoSaveMakesNothing) {
  // An empty path means that there was nothing to back up. That is not a failure, unlike a save
  // that exists but cannot be read, for which Backup throws.
  EXPECT_TRUE(folder.Backup().empty());
  EXPECT_TRUE(folder.Backups().empty());
}

TEST_F(SaveFolderTest, KeepsTheNewestTenBackupsNewestFirst) {
  // The levels only mark the backups; Backup takes no limits, so 12 is accepted. The loop runs
  // quickly, so the order must also hold between backups made within the same second.
  for (int32_t i = 1; i <= 12; ++i) {
    MakeSave({{"ARENA_LEVEL", i}});
    EXPECT_FALSE(folder.Backup().empty());
  }
  std::vector<fs::path> backups = folder.Backups();
  ASSERT_EQ(backups.size(), SaveFolder::kKeptBackups);
  EXPECT_EQ(SaveFolder::Read(backups.front()).at("ARENA_LEVEL"), SaveValue(12));
  // Twelve were made and ten are kept, so 1 and 2 are dropped and the oldest one left holds 3.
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
  // Numbers count from the newest: 1 is the backup with level 2, and 2 the one with level 1. The
  // current save, level 3, is backed up on the way, which makes three backups with level 3 in
  // front.
  folder.Restore(2, limits);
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
  // Ten backups are the most that are kept, so backing up the current save pushes out the oldest,
  // which is the very one being restored. Its content must be secured before the old backups are
  // trimmed. Afterwards the list holds 99 in front, then 10 down to 2.
  folder.Restore(10, limits);
  EXPECT_EQ(Current().at("ARENA_LEVEL"), SaveValue(1));
  EXPECT_EQ(folder.Backups().size(), SaveFolder::kKeptBackups);
  EXPECT_EQ(SaveFolder::Read(folder.Backups().front()).at("ARENA_LEVEL"), SaveValue(99));
}

TEST_F(SaveFolderTest, RestoreOfANumberNotInTheListChangesNothing) {
  MakeSave(progress);
  // With an empty list even number 1 is refused.
  EXPECT_THROW(folder.Restore(1, limits), UsageError);
  folder.Backup();
  try {
    folder.Restore(2, limits);
    FAIL();
  } catch (const UsageError& e) {
    EXPECT_EQ(std::string(e.what()), "there is no backup 2; the backups are numbered 1 to 1 (see save backups)");
  }
  EXPECT_EQ(Current(), progress);
  // Still one backup: the number is checked before the current save would be backed up.
  EXPECT_EQ(folder.Backups().size(), 1u);
}

TEST_F(SaveFolderTest, RestoreOfADamagedBackupChangesNothing) {
  MakeSave({{"ARENA_LEVEL", 1}});
  fs::path backup = folder.Backup();
  // The damage is a text of some length because SQLite takes an empty file for an empty database.
  Write(backup, "this is not a database, only text long enough to be looked at by the reader......");
  MakeSave(progress);
  EXPECT_THROW(folder.Restore(1, limits), RunError);
  EXPECT_EQ(Current(), progress);
  // The damaged backup is found out before the current save is backed up, so the list does not
  // grow.
  EXPECT_EQ(folder.Backups().size(), 1u);
}

TEST_F(SaveFolderTest, AnUnreadableSaveIsNeitherBackedUpNorExportedNorReplaced) {
  fs::create_directories(folder.dir());
  Write(folder.prefsFile(), "garbage that is no database at all, and long enough to be looked at.........");
  EXPECT_THROW(folder.Backup(), RunError);
  EXPECT_THROW(folder.Export(dir / "out.json", limits), RunError);
  Write(dir / "good.json", SaveFolder::ToJson(progress));
  // The imported file is good, but the save it would replace cannot be backed up. Going on would
  // destroy the only copy of that save, so the import has to stop.
  EXPECT_THROW(folder.Import(dir / "good.json", limits), RunError);
  EXPECT_EQ(Slurp(folder.prefsFile()), "garbage that is no database at all, and long enough to be looked at.........");
}

// Runs `sql` on the database `file` through a plain connection.
void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper only, and the calling test goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The message is streamed only when the check fails, and then `error` is not null.
  EXPECT_EQ(error, nullptr) << error << " in " << sql;
  // SQLite allocates the error text, so it must be released with its own function, which accepts
  // null.
  sqlite3_free(error);
  sqlite3_close(db);
}

// A `prefs` table that takes a row with a NULL key (the store's own never does), and such a row.
constexpr const char* kNullKeyTable =
    "DROP TABLE prefs; CREATE TABLE prefs (key TEXT, value); INSERT INTO prefs VALUES (NULL, 1)";

// Import, restore and export that must refuse: each changes nothing, neither the save nor the
// backups, and says what is wrong in our own words.
struct Refusal {
  const char* name;
  // Prepares the folder (the save is `progress`, with one backup of it) and returns what to run.
  std::function<std::function<void()>(SaveFolderTest&)> arrange;
  bool usage;           // UsageError (exit 2) rather than RunError (exit 1)
  const char* message;  // a part of the message
};
// GoogleTest finds this through the namespace of the type. Without it a failing case would show
// the struct as raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// Refusal is declared before this class, so its lambdas take a SaveFolderTest and cast it down to
// reach the two helpers. The cast holds because the table is used only with this fixture, whose
// test passes itself.
class RefusedSaveCommand : public SaveFolderTest, public ::testing::WithParamInterface<Refusal> {
 public:
  // The newest backup, number 1 for Restore. The list must not be empty; the test makes one backup
  // before any lambda runs.
  fs::path Backup1() { return folder.Backups().front(); }
  // Writes beside the save folder, not into it, so the input cannot be mistaken for something that
  // the command changed.
  fs::path ImportFile(const std::string& text) {
    Write(dir / "in.json", text);
    return dir / "in.json";
  }
};

TEST_P(RefusedSaveCommand, ChangesNothing) {
  MakeSave(progress);
  folder.Backup();
  // Arranging and running are separate steps. The damage is done here, before the save and the
  // list are recorded, so that only what the command itself does can show up as a change.
  std::function<void()> run = GetParam().arrange(*this);
  const std::string save = Slurp(folder.prefsFile());
  std::vector<fs::path> backups = folder.Backups();
  std::string message;
  bool usage = false;
  try {
    run();
    FAIL() << "done";
  } catch (const UsageError& e) {
    usage = true;
    message = e.what();
  } catch (const RunError& e) {
    message = e.what();
  }
  EXPECT_EQ(usage, GetParam().usage) << message;
  EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
  EXPECT_EQ(Slurp(folder.prefsFile()), save);
  // Compares the paths, so a backup that was added or dropped shows up, but not a change inside
  // one.
  EXPECT_EQ(folder.Backups(), backups);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSaveCommand,
    ::testing::Values(Refusal{"ImportWhileAGameHoldsTheFolder",
                              [](SaveFolderTest& f) {
                                // The returned lambda owns the lock, which keeps the folder held
                                // until the command has run. A shared pointer is used because
                                // std::function needs a callable that can be copied.
                                auto held = std::make_shared<SaveFolderLock>(f.folder.Lock("x"));
                                fs::path file =
                                    static_cast<RefusedSaveCommand&>(f).ImportFile(SaveFolder::ToJson(f.progress));
                                return [held, &f, file] { f.folder.Import(file, f.limits); };
                              },
                              false, "is in use by pelmora (process "},
                      Refusal{"RestoreWhileAGameHoldsTheFolder",
                              [](SaveFolderTest& f) {
                                // The lock is held by this same process, so it must also refuse a
                                // second taker within one process.
                                auto held = std::make_shared<SaveFolderLock>(f.folder.Lock("x"));
                                return [held, &f] { f.folder.Restore(1, f.limits); };
                              },
                              false, "; no backup is restored while it runs"},
                      Refusal{"RestoreOfABackupWithAnExtraTable",
                              [](SaveFolderTest& f) {
                                // The prefs table stays intact and readable; one additional table
                                // is enough for a refusal.
                                Sql(static_cast<RefusedSaveCommand&>(f).Backup1(), "CREATE TABLE notes (x)");
                                return [&f] { f.folder.Restore(1, f.limits); };
                              },
                              false, "it holds \"notes\", which is not the game's"},
                      Refusal{"RestoreOfABackupWithATrigger",
                              [](SaveFolderTest& f) {
                                // If this trigger came along with a restored save, the first row
                                // that was updated would empty the whole table.
                                Sql(static_cast<RefusedSaveCommand&>(f).Backup1(),
                                    "CREATE TRIGGER wipe AFTER UPDATE ON prefs BEGIN DELETE FROM prefs; END");
                                return [&f] { f.folder.Restore(1, f.limits); };
                              },
                              false, "it holds \"wipe\", which is not the game's"},
                      Refusal{"RestoreOfABackupWhosePrefsIsAViewThatNeverEnds",
                              [](SaveFolderTest& f) {
                                // The name is the expected one but the kind is not. Reading all
                                // its rows would not come to an end, so the refusal must come from
                                // the schema, before any row is read.
                                Sql(static_cast<RefusedSaveCommand&>(f).Backup1(),
                                    "DROP TABLE prefs; CREATE VIEW prefs AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                                    "SELECT x + 1 FROM n) SELECT 'K' || x AS key, x AS value FROM n");
                                return [&f] { f.folder.Restore(1, f.limits); };
                              },
                              false, "it holds \"prefs\", which is not the game's"},
                      Refusal{"RestoreOfABackupWithValuesTheGameCannotUse",
                              [](SaveFolderTest& f) {
                                // Two values are wrong. The expected part ends in a line break,
                                // which shows that the message goes on with another line after the
                                // arena level.
                                Sql(static_cast<RefusedSaveCommand&>(f).Backup1(),
                                    "UPDATE prefs SET value = 99 WHERE key = 'ARENA_LEVEL'; "
                                    "UPDATE prefs SET value = 'lots' WHERE key = 'Currency'");
                                return [&f] { f.folder.Restore(1, f.limits); };
                              },
                              true, ": ARENA_LEVEL: 99 is outside 0..3 (the village has 4 arenas)\n"},
                      Refusal{"RestoreOfABackupWithANullKey",
                              [](SaveFolderTest& f) {
                                // The table is turned down for its definition, before its row with
                                // the NULL key matters.
                                Sql(static_cast<RefusedSaveCommand&>(f).Backup1(), kNullKeyTable);
                                return [&f] { f.folder.Restore(1, f.limits); };
                              },
                              false, "it holds \"prefs\", which is not the game's"},
                      Refusal{"ImportOfAFileWithoutProgress",
                              [](SaveFolderTest& f) {
                                fs::path file = static_cast<RefusedSaveCommand&>(f).ImportFile(Values(""));
                                return [&f, file] { f.folder.Import(file, f.limits); };
                              },
                              true, "holds no progress of the game"},
                      Refusal{"ExportOfASaveWithANullKey",
                              [](SaveFolderTest& f) {
                                // Damages the save itself, not the backup. This happens while
                                // arranging, so the damaged bytes are what must be unchanged after
                                // the export.
                                Sql(f.folder.prefsFile(), kNullKeyTable);
                                return [&f] { f.folder.Export(f.dir / "out.json", f.limits); };
                              },
                              false, "it holds \"prefs\", which is not the game's"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SaveFolderTest, ForceImportsAFileWithoutProgress) {
  MakeSave(progress);
  Write(dir / "empty.json", Values(""));
  // The last argument lets a file without progress through; with its default the same content is
  // refused in the table above.
  folder.Import(dir / "empty.json", limits, true);
  EXPECT_TRUE(Current().empty());
  EXPECT_EQ(SaveFolder::Read(folder.Backups().front()), progress) << "the progress it replaced is backed up";
}

// Export writes through a link (or a terminal, a pipe) instead of putting a file in its place.
TEST_F(SaveFolderTest, ExportThroughALinkKeepsTheLink) {
  MakeSave(progress);
  Write(dir / "target.json", "old");
  fs::create_symlink(dir / "target.json", dir / "link.json");
  // A new file renamed over link.json would replace the link and leave "old" in the target. No
  // warnings are expected, as all values lie within the limits.
  EXPECT_TRUE(folder.Export(dir / "link.json", limits).empty());
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_EQ(Slurp(dir / "target.json"), SaveFolder::ToJson(progress));
}

TEST_F(SaveFolderTest, ExportOfValuesTheGameCannotUseWritesThemAndSaysWhich) {
  MakeSave({{"ARENA_LEVEL", 99}, {"Currency", "12"}});
  // Values out of range are only warnings on export, while Import refuses them. The file written
  // here could therefore not be imported again under the same limits.
  std::vector<std::string> warnings = folder.Export(dir / "out.json", limits);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], folder.prefsFile().string() + ": ARENA_LEVEL: 99 is outside 0..3 (the village has 4 arenas)");
  EXPECT_NE(Slurp(dir / "out.json").find("\"ARENA_LEVEL\": 99"), std::string::npos);
}

// Save folders that a start meets: each gives the game's own message, leaves what it cannot use
// as it was (moved or copied aside), never hangs, and the game starts.
struct DamagedFolder {
  const char* name;
  // Runs before the folder is opened and leaves it in the state that the start will meet.
  std::function<void(SaveFolderTest&)> damage;
  const char* logged;  // a part of a warning at the start
  // What the store the game gets holds afterwards, and what else the folder holds.
  std::function<void(SaveFolderTest&, Platform::PrefsBackend&)> check;
};
void PrintTo(const DamagedFolder& c, std::ostream* os) { *os << c.name; }

class StartOnADamagedFolder : public SaveFolderTest, public ::testing::WithParamInterface<DamagedFolder> {
 public:
  // Files of the save folder whose names start with `prefix`.
  std::vector<fs::path> Beside(const std::string& prefix) {
    // Looks only at the folder itself, not into its subfolders. The order of the entries is not
    // defined, so callers check the count before they use the first one.
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder.dir())) {
      if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
    }
    return found;
  }
};

TEST_P(StartOnADamagedFolder, StartsAndKeepsWhatItCannotUse) {
  GetParam().damage(*this);
  // Capturing begins after the damage is done, so only the messages of the start itself are
  // searched.
  Platform::LogCapture log;
  // Holds both the store and the lock, and must live until `check` is through, since that reads
  // from the store.
  GameSave save = folder.OpenForGame(limits);
  ASSERT_TRUE(save.store);
  EXPECT_TRUE(save.lock.held());
  std::string all;
  for (const auto& e : log.entries()) all += e.message + "\n";
  EXPECT_NE(all.find(GetParam().logged), std::string::npos) << all;
  // Building a std::string from a null pointer makes the standard library throw an exception with
  // such a text. A NULL key must lead to the game's own message instead.
  EXPECT_EQ(all.find("basic_string"), std::string::npos) << all;
  GetParam().check(*this, *save.store);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartOnADamagedFolder,
    ::testing::Values(
        DamagedFolder{"ARowWithANullKey",
                      [](SaveFolderTest& f) {
                        f.MakeSave(f.progress);
                        Sql(f.folder.prefsFile(), kNullKeyTable);
                      },
                      "it holds \"prefs\", which is not the game's",
                      [](SaveFolderTest& f, Platform::PrefsBackend& store) {
                        auto& damaged = static_cast<StartOnADamagedFolder&>(f);
                        // The damaged database is set aside under a new name, and the game starts
                        // on an empty save.
                        EXPECT_EQ(damaged.Beside("prefs.db.unreadable-").size(), 1u);
                        EXPECT_FALSE(store.HasKey("ARENA_LEVEL")) << "a new save";
                        EXPECT_TRUE(f.folder.Backups().empty()) << "an unreadable save is no backup";
                      }},
        DamagedFolder{"PrefsAsAViewThatNeverEnds",
                      [](SaveFolderTest& f) {
                        // SQLite creates a database file but not the folder around it.
                        fs::create_directories(f.folder.dir());
                        Sql(f.folder.prefsFile(),
                            "CREATE VIEW prefs AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                            "SELECT 'K' || x AS key, x AS value FROM n");
                      },
                      "which is not the game's",
                      [](SaveFolderTest& f, Platform::PrefsBackend&) {
                        EXPECT_EQ(static_cast<StartOnADamagedFolder&>(f).Beside("prefs.db.unreadable-").size(), 1u);
                      }},
        DamagedFolder{
            "MoreDragonsThanThePathsHold",
            [](SaveFolderTest& f) {
              f.MakeSave(
                  {{"ARENA_LEVEL", 1}, {"TRUCKS_WITH_LEVEL1_COUNT", 2147483647}, {"TRUCKS_WITH_LEVEL3_COUNT", 12}});
            },
            "TRUCKS_WITH_LEVEL1_COUNT: 2147483647 is outside 0..20",
            [](SaveFolderTest& f, Platform::PrefsBackend& store) {
              EXPECT_EQ(store.GetInt("TRUCKS_WITH_LEVEL3_COUNT"), 12) << "the highest tiers are kept";
              // Arena level 1 allows 20 dragons. Counts are granted from the highest tier down:
              // tier 3 takes its 12, and 20 - 12 = 8 are left for tier 1.
              EXPECT_EQ(store.GetInt("TRUCKS_WITH_LEVEL1_COUNT"), 8);
              // The corrected counts must already be stored when the game receives the store.
              EXPECT_EQ(store.PendingCount(), 0u);
              std::vector<fs::path> kept = static_cast<StartOnADamagedFolder&>(f).Beside("prefs.db.unreadable-");
              ASSERT_EQ(kept.size(), 1u);
              // This save stays in use, so what lies beside it is a readable copy with the count
              // from before the correction.
              EXPECT_EQ(SaveFolder::Read(kept[0]).at("TRUCKS_WITH_LEVEL1_COUNT"), SaveValue(2147483647));
            }},
        DamagedFolder{"TextsWhereTheGameReadsNumbers",
                      [](SaveFolderTest& f) {
                        f.MakeSave({{"ARENA_LEVEL", "2"}, {"Currency", "nan"}});
                      },
                      "Currency: \"nan\" is not a finite amount of money",
                      [](SaveFolderTest& f, Platform::PrefsBackend& store) {
                        std::vector<fs::path> kept =
                            static_cast<StartOnADamagedFolder&>(f).Beside("prefs.db.unreadable-");
                        ASSERT_EQ(kept.size(), 1u);
                        EXPECT_EQ(SaveFolder::Read(kept[0]), (SaveValues{{"ARENA_LEVEL", "2"}, {"Currency", "nan"}}));
                        // Unlike the dragon counts above, these values are not corrected: the
                        // original is copied aside, a warning is logged, and the store still gives
                        // the text as it was saved.
                        EXPECT_EQ(store.GetString("Currency"), "nan") << "the game decides what it reads";
                      }},
        DamagedFolder{"ABackupLeftHalfMadeByAKill",
                      [](SaveFolderTest& f) {
                        f.MakeSave(f.progress);
                        fs::create_directories(f.folder.backupsDir());
                        Write(f.folder.backupsDir() / "prefs-20260101-000000-001.db.partial", "");
                      },
                      "",
                      [](SaveFolderTest& f, Platform::PrefsBackend& store) {
                        EXPECT_EQ(store.GetString("Currency"), "1234.5");
                        // The test makes no backup itself, so this one comes from the start. The
                        // partial file is not counted as a backup, and the start removes it.
                        ASSERT_EQ(f.folder.Backups().size(), 1u);
                        EXPECT_EQ(SaveFolder::Read(f.folder.Backups()[0]), f.progress);
                        EXPECT_FALSE(fs::exists(f.folder.backupsDir() / "prefs-20260101-000000-001.db.partial"));
                      }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SaveFolderTest, ASecondGameOnTheFolderIsRefusedUntilTheFirstEnds) {
  MakeSave(progress);
  // An optional, so that the test can end the first game at a chosen moment with reset().
  std::optional<GameSave> first(folder.OpenForGame(limits));
  try {
    folder.OpenForGame(limits);
    FAIL() << "a second game started";
  } catch (const RunError& e) {
    // Both games run in this process, so the holder named in the message is the test's own process
    // id.
    EXPECT_EQ(std::string(e.what()), "the save folder " + folder.dir().string() + " is in use by pelmora (process " +
                                         std::to_string(::getpid()) + "); this game does not start while it runs");
  }
  // Destroying the GameSave releases its lock, and only then can the folder be opened again.
  first.reset();
  EXPECT_NO_THROW(folder.OpenForGame(limits));
}

}  // namespace
}  // namespace Pelmora::App
