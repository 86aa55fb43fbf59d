// Reading the balance table: the shipped file, and faults named with their field.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/balance_loader.h"
#include "content/embedded_data.h"

namespace Pelmora::Content {
namespace {

using nlohmann::json;

// Feeds LoadGameBalanceData the embedded balance table, intact or with one thing spoiled, and
// compares the text of the std::runtime_error it throws. Faults that a parsed table can hold are
// made by editing the json value, and their whole message is compared. Faults in the text itself,
// such as numbers too large for the parser or very deep nesting, are spliced into the dumped text,
// and there only the start and the length of the message are checked. The table is parsed anew on
// every call, so no case sees the edits of another.
json ShippedTable() { return json::parse(EmbeddedFile("data/balance.json")); }

// Returns "" when the table loads, so a fault that goes unnoticed fails the comparison with its
// message. The parser's own exceptions do not derive from std::runtime_error, so one that leaks
// out of the loader is not caught here and fails the test as well.
std::string ErrorOf(const json& table) {
  try {
    LoadGameBalanceData(table.dump(), "balance.json");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(BalanceLoaderTest, ShippedTableLoadsAndKeepsItsInvariants) {
  GameBalanceData d = LoadDefaultGameBalanceData();
  EXPECT_FALSE(d.addTruckGradeCost.empty());
  EXPECT_GE(d.arenaGradeCost.size(), 1u);
  // The expected values are read from the table rather than written here, so rebalancing the game
  // does not break the test.
  EXPECT_EQ(d.addTruckGradeCost.front(), ShippedTable()["addTruckGradeCost"][0].get<int64_t>());
  EXPECT_FLOAT_EQ(d.tier05AddIncomeOnGrade, ShippedTable()["tier05AddIncomeOnGrade"].get<float>());
  // Colours are stored as [r, g, b, a], so index 2 is blue.
  EXPECT_EQ(d.tier03moneyColor.b, ShippedTable()["tier03moneyColor"][2].get<float>());
}

// One way to spoil the table: spoil edits the parsed copy in place, and message is the complete
// error text. The name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct FaultCase {
  const char* name;
  std::function<void(json&)> spoil;
  const char* message;
  // GoogleTest finds this by argument-dependent lookup and prints the case by name instead of
  // dumping its bytes.
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class BalanceFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(BalanceFaultTest, IsReportedWithItsField) {
  json table = ShippedTable();
  GetParam().spoil(table);
  EXPECT_EQ(ErrorOf(table), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BalanceFaultTest,
    ::testing::Values(FaultCase{"MissingField", [](json& table) { table.erase("incomeGradeCost"); },
                                "balance.json: incomeGradeCost: is missing"},
                      FaultCase{"EmptyPrices", [](json& table) { table["addTruckGradeCost"] = json::array(); },
                                "balance.json: addTruckGradeCost: is empty"},
                      FaultCase{"NegativePrice", [](json& table) { table["arenaGradeCost"][1] = -5; },
                                "balance.json: arenaGradeCost[1]: is negative"},
                      FaultCase{"FractionalPrice", [](json& table) { table["tier02MergeCost"][0] = 1.5; },
                                "balance.json: tier02MergeCost[0]: must be a whole amount, not 1.5"},
                      FaultCase{"PricesNotAnArray", [](json& table) { table["tier04MergeCost"] = 3; },
                                "balance.json: tier04MergeCost: must be an array of prices"},
                      FaultCase{"IncomeNotANumber", [](json& table) { table["tier03StartIncome"] = "lots"; },
                                "balance.json: tier03StartIncome: must be a number, not \"lots\""},
                      FaultCase{"ShortColour",
                                [](json& table) {
                                  table["tier02mergeColor"] = json::array({1, 0, 0});
                                },
                                "balance.json: tier02mergeColor: must be a colour [r, g, b, a]"},
                      FaultCase{"ColourOutOfRange", [](json& table) { table["tier05moneyColor"][0] = 2; },
                                "balance.json: tier05moneyColor: components must lie in 0..1"}),
    [](const auto& p) { return std::string(p.param.name); });

// Texts the parser refuses or that nest too deep: each is the loader's error, with the field
// where there is one, and never longer than a line.
struct TextFaultCase {
  const char* name;
  // A function rather than a string, so the text, up to 20000 brackets long, is built only when
  // its case runs.
  std::function<std::string()> text;
  // Only the beginning is given, because the parser's own wording or a shortened value may follow
  // it.
  const char* messageStart;
  friend void PrintTo(const TextFaultCase& c, std::ostream* os) { *os << c.name; }
};

class BalanceTextFaultTest : public ::testing::TestWithParam<TextFaultCase> {};

TEST_P(BalanceTextFaultTest, IsTheLoadersErrorAndShort) {
  std::string message;
  try {
    LoadGameBalanceData(GetParam().text(), "balance.json");
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  // rfind with position 0 can match only at the very start, so this is a "starts with" test.
  EXPECT_EQ(message.rfind(GetParam().messageStart, 0), 0u) << message.substr(0, 300);
  // The case with a string of 10000 characters passes only if the loader shortens the value it
  // quotes.
  EXPECT_LT(message.size(), 240u) << message.substr(0, 300);
}

// The shipped table with the value of `field` replaced by `value`, as text.
std::string WithField(const char* field, const std::string& value) {
  json table = ShippedTable();
  // Marks the place with a string, because a json value cannot hold a number like 1e400 and give
  // it back as text.
  table[field] = "@@";
  std::string text = table.dump();
  // The 4 characters replaced are the marker with its quotes, so the value goes in as raw JSON:
  // "tier01StartIncome":"@@" becomes "tier01StartIncome":1e400. The first match is taken, so the
  // marker must not occur elsewhere in the table.
  return text.replace(text.find("\"@@\""), 4, value);
}

// Nested(2) gives "[[]]": the brackets balance, so depth is the only thing wrong with the text.
std::string Nested(int levels) {
  return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

// The table's object and a list of prices make two levels, which is all that is allowed. Nested(2)
// as a price list, or an object inside one, opens a third and is refused for its depth. The list
// [1, 2, 3] given as an income stays within two levels, so it is refused for its type instead.
INSTANTIATE_TEST_SUITE_P(
    Texts, BalanceTextFaultTest,
    ::testing::Values(TextFaultCase{"WholeFileOverflows", [] { return std::string("1e400"); },
                                    "balance.json: not valid JSON: "},
                      TextFaultCase{"FieldOverflows", [] { return WithField("tier01StartIncome", "1e400"); },
                                    "balance.json: tier01StartIncome: not valid JSON: "},
                      TextFaultCase{"PriceOverflows", [] { return WithField("arenaGradeCost", "[1, -1e999]"); },
                                    "balance.json: arenaGradeCost: not valid JSON: "},
                      TextFaultCase{"DeepArrayAsPrice", [] { return WithField("addTruckGradeCost", Nested(2)); },
                                    "balance.json: addTruckGradeCost: is nested deeper than the balance table allows"},
                      TextFaultCase{"TenThousandLevels", [] { return WithField("addTruckGradeCost", Nested(10000)); },
                                    "balance.json: addTruckGradeCost: is nested deeper than the balance table allows"},
                      TextFaultCase{"TenThousandLevelsAlone", [] { return Nested(10000); },
                                    "balance.json: is nested deeper than the balance table allows"},
                      TextFaultCase{"LongStringIncome",
                                    [] { return WithField("tier03StartIncome", json(std::string(10000, 'x')).dump()); },
                                    "balance.json: tier03StartIncome: must be a number, not \"xxxxxxxx"},
                      TextFaultCase{"ObjectAsPrice", [] { return WithField("tier01MergeCost", "[{\"a\": 1}]"); },
                                    "balance.json: tier01MergeCost: is nested deeper than the balance table allows"},
                      TextFaultCase{"ArrayAsIncome", [] { return WithField("tier02StartIncome", "[1, 2, 3]"); },
                                    "balance.json: tier02StartIncome: must be a number, not an array of 3 items"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BalanceLoaderTest, BrokenJsonNamesItsSource) {
  try {
    // The text breaks off inside the list, so the message can still name the field that was being
    // read.
    LoadGameBalanceData("{\"addTruckGradeCost\": [1,", "data/balance.json");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("data/balance.json: addTruckGradeCost: not valid JSON: ", 0), 0u) << e.what();
  }
  // This is valid JSON, but a list at the top has no fields to read.
  EXPECT_THROW(LoadGameBalanceData("[1, 2]", "x.json"), std::runtime_error);
}

}  // namespace
}  // namespace Pelmora::Content
