#pragma once
// The designer's balance table: prices per upgrade level, incomes per tier, colours per tier.
// Read-only at run time; the content loader fills it from data/balance.json.

#include <cstdint>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/math/color.h"

class GameBalanceData : public Pelmora::Platform::DataAsset {
 public:
  using Color = Pelmora::Platform::Color;
  using Prices = std::vector<int64_t>;

  // Prices, each indexed by its upgrade level; every table holds at least one entry.
  Prices addTruckGradeCost;  // next add-dragon purchase, by TruckSpawnedLevel
  Prices incomeGradeCost;    // next income upgrade, by IncomeLevel; last index = highest level
  Prices arenaGradeCost;     // next arena upgrade, by ArenaLevel; length = number of arenas
  Prices tier01MergeCost;    // merging three tier-1 dragons, by Tier01MergeCostLevel
  Prices tier02MergeCost;
  Prices tier03MergeCost;
  Prices tier04MergeCost;
  // Money per pass of a money point at income level 0, per tier.
  float tier01StartIncome = 0, tier02StartIncome = 0, tier03StartIncome = 0, tier04StartIncome = 0,
        tier05StartIncome = 0;
  // Money added to the tier's income per income level.
  float tier01AddIncomeOnGrade = 0, tier02AddIncomeOnGrade = 0, tier03AddIncomeOnGrade = 0, tier04AddIncomeOnGrade = 0,
        tier05AddIncomeOnGrade = 0;
  // Merge announcement colour of a merge producing that tier.
  Color tier02mergeColor, tier03mergeColor, tier04mergeColor, tier05mergeColor;
  // Floating income text colour per tier.
  Color tier01moneyColor, tier02moneyColor, tier03moneyColor, tier04moneyColor, tier05moneyColor;

  const Prices& AddTruckGradeCost() const { return addTruckGradeCost; }
  const Prices& IncomeGradeCost() const { return incomeGradeCost; }
  const Prices& ArenaGradeCost() const { return arenaGradeCost; }
  const Prices& Tier01MergeCost() const { return tier01MergeCost; }
  const Prices& Tier02MergeCost() const { return tier02MergeCost; }
  const Prices& Tier03MergeCost() const { return tier03MergeCost; }
  const Prices& Tier04MergeCost() const { return tier04MergeCost; }
  float Tier01StartIncome() const { return tier01StartIncome; }
  float Tier02StartIncome() const { return tier02StartIncome; }
  float Tier03StartIncome() const { return tier03StartIncome; }
  float Tier04StartIncome() const { return tier04StartIncome; }
  float Tier05StartIncome() const { return tier05StartIncome; }
  float Tier01AddIncomeOnGrade() const { return tier01AddIncomeOnGrade; }
  float Tier02AddIncomeOnGrade() const { return tier02AddIncomeOnGrade; }
  float Tier03AddIncomeOnGrade() const { return tier03AddIncomeOnGrade; }
  float Tier04AddIncomeOnGrade() const { return tier04AddIncomeOnGrade; }
  float Tier05AddIncomeOnGrade() const { return tier05AddIncomeOnGrade; }
  Color Tier02mergeColor() const { return tier02mergeColor; }
  Color Tier03mergeColor() const { return tier03mergeColor; }
  Color Tier04mergeColor() const { return tier04mergeColor; }
  Color Tier05mergeColor() const { return tier05mergeColor; }
  Color Tier01MoneyColor() const { return tier01moneyColor; }
  Color Tier02MoneyColor() const { return tier02moneyColor; }
  Color Tier03MoneyColor() const { return tier03moneyColor; }
  Color Tier04MoneyColor() const { return tier04moneyColor; }
  Color Tier05MoneyColor() const { return tier05moneyColor; }
};
