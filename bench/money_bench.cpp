// The money text of each call configuration of the game.

#include <benchmark/benchmark.h>

#include "core/math_helper.h"

using Pelmora::HCPelmoraCore::MathHelper;

namespace {

void MoneyText(benchmark::State& state, int roundTo, bool floored, double amount) {
  for (auto _ : state) {
    // The string is made and destroyed inside the loop, so its lifetime is part of each timed
    // iteration.
    std::string s = MathHelper::ToAmericanMoneyStringFormat(amount, roundTo, 1, floored);
    benchmark::DoNotOptimize(s);
  }
}

}  // namespace

// Arguments after the case name fill roundTo, floored and amount in order: this one calls
// ToAmericanMoneyStringFormat(742.6, 1, 1, true).
BENCHMARK_CAPTURE(MoneyText, counter_small, 1, true, 742.6);
BENCHMARK_CAPTURE(MoneyText, counter_millions, 1, true, 45678901.25);
BENCHMARK_CAPTURE(MoneyText, button_small, 1, false, 7.25);
BENCHMARK_CAPTURE(MoneyText, button_millions, 1, false, 45678901.25);
BENCHMARK_CAPTURE(MoneyText, income_small, 2, false, 12.34);
BENCHMARK_CAPTURE(MoneyText, income_millions, 2, false, 1234567.0);
// Far above the 64-bit integer limit of about 9.2e18, so only a floating-point amount can hold it.
BENCHMARK_CAPTURE(MoneyText, counter_huge, 1, true, 4.56e78);
