// Reading the balance table: the shipped file, and faults named with their field.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/balance_loader.h"
#include "content/embedded_data.h"

namespace Pelmora::Content {
namespace {

using nlohmann::json;

json ShippedTable() { return json::parse(EmbeddedFile("data/balance.json")); }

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
  EXPECT_EQ(d.addTruckGradeCost.front(), ShippedTable()["addTruckGradeCost"][0].get<int64_t>());
  EXPECT_FLOAT_EQ(d.tier05AddIncomeOnGrade, ShippedTable()["tier05AddIncomeOnGrade"].get<float>());
  EXPECT_EQ(d.tier03moneyColor.b, ShippedTable()["tier03moneyColor"][2].get<float>());
}

struct FaultCase {
  const char* name;
  std::function<void(json&)> spoil;
  const char* message;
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
    ::testing::Values(
        FaultCase{"MissingField", [](json& table) { table.erase("incomeGradeCost"); }, "balance.json: incomeGradeCost: is missing"},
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
        FaultCase{"ShortColour", [](json& table) { table["tier02mergeColor"] = json::array({1, 0, 0}); },
                  "balance.json: tier02mergeColor: must be a colour [r, g, b, a]"},
        FaultCase{"ColourOutOfRange", [](json& table) { table["tier05moneyColor"][0] = 2; },
                  "balance.json: tier05moneyColor: components must lie in 0..1"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BalanceLoaderTest, BrokenJsonNamesItsSource) {
  try {
    LoadGameBalanceData("{\"addTruckGradeCost\": [1,", "data/balance.json");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("data/balance.json: not valid JSON: ", 0), 0u) << e.what();
  }
  EXPECT_THROW(LoadGameBalanceData("[1, 2]", "x.json"), std::runtime_error);
}

}  // namespace
}  // namespace Pelmora::Content
