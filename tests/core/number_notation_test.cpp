// The money texts of the three notations, and the notation's names.

#include <gtest/gtest.h>

#include <string>

#include "core/number_notation.h"
#include "platform/engine/engine.h"
#include "platform/text/culture.h"

namespace Pelmora::HCPelmoraCore {
namespace {

// Gives one amount with its expected text in scientific and in engineering notation. The table's
// rows feed WritesTheAmount, which names the notation in each call and so does not depend on the
// current one. The tests after it cover the current notation, which the engine's reset returns to
// Short, the culture, the argument range, and the conversion of notations to and from names and
// numbers.
struct NotationCase {
  const char* name;
  double amount;
  // Has a say only below the first suffix; 123456 with two decimals still prints as "1.23e5".
  int roundTo;
  bool floored;
  // Three significant digits put 12345 at "1.23e4".
  const char* scientific;
  // The exponent stays a multiple of three, so 12345 is "12.3e3". When rounding fills the digits
  // it moves on: 999999 becomes "1e6", not "1000e3".
  const char* engineering;
};

// Below the first suffix both follow the short text (rounding, flooring); above it three
// significant digits of the floored amount, with carries into the next power.
const NotationCase kCases[] = {
    {"zero", 0, 1, true, "0", "0"},
    {"below_threshold_rounded", 7.25, 1, false, "7.2", "7.2"},
    {"below_threshold_floored", 999.96, 1, true, "999", "999"},
    {"first_suffix", 1000, 1, true, "1e3", "1e3"},
    {"rounded_half_up", 1255, 1, false, "1.26e3", "1.26e3"},
    {"two_digit_engineering", 12345, 1, true, "1.23e4", "12.3e3"},
    {"three_digit_engineering", 123456, 2, false, "1.23e5", "123e3"},
    {"carry_to_next_power", 999999, 1, true, "1e6", "1e6"},
    {"fraction_never_counts", 1999.99, 2, false, "2e3", "2e3"},
    {"trailing_zero_trimmed", 1500000, 1, true, "1.5e6", "1.5e6"},
    {"large", 1.234e15, 1, true, "1.23e15", "1.23e15"},
    {"large_engineering", 12.34e15, 1, true, "1.23e16", "12.3e15"},
    {"huge", 4.5e300, 1, true, "4.5e300", "4.5e300"},
    {"negative", -45678, 1, false, "-4.57e4", "-45.7e3"},
};

class NotationTest : public ::testing::TestWithParam<NotationCase> {
 protected:
  // The expected texts use the default point and minus sign.
  void SetUp() override { Platform::Culture::SetCurrent({}); }
};

TEST_P(NotationTest, WritesTheAmount) {
  const NotationCase& c = GetParam();
  EXPECT_EQ(MoneyText::Format(c.amount, c.roundTo, 1, c.floored, NumberNotation::Scientific), c.scientific);
  EXPECT_EQ(MoneyText::Format(c.amount, c.roundTo, 1, c.floored, NumberNotation::Engineering), c.engineering);
}

INSTANTIATE_TEST_SUITE_P(Amounts, NotationTest, ::testing::ValuesIn(kCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(NotationText, ShortIsTheShortMoneyTextAndTheCurrentNotationIsUsed) {
  // The notation outlives a single test, so the check of the starting value needs a reset first.
  Platform::Engine::Reset();
  EXPECT_EQ(MoneyText::notation(), NumberNotation::Short);
  EXPECT_EQ(MoneyText::Format(1250, 1, 1, true), "1.3K");
  MoneyText::setNotation(NumberNotation::Engineering);
  // Without a notation argument the call follows the current one, which was set just above.
  EXPECT_EQ(MoneyText::Format(45678901, 1, 1, true), "45.7e6");
  Platform::Engine::Reset();
  EXPECT_EQ(MoneyText::notation(), NumberNotation::Short) << "the engine's reset brings back the short form";
}

TEST(NotationText, UsesTheCulturesSeparatorAndSign) {
  // Neither character is a default, so a hard-coded point or hyphen would show.
  Platform::Culture::SetCurrent({",", "~"});
  EXPECT_EQ(MoneyText::Format(-1500, 1, 1, true, NumberNotation::Scientific), "~1,5e3");
  Platform::Culture::SetCurrent({});
}

TEST(NotationText, RoundToOutsideItsRangeThrowsInEveryNotation) {
  // At 5e9 the digit count is fixed at three and roundTo is not needed, but a bad value must still
  // throw.
  EXPECT_THROW(MoneyText::Format(5e9, 16, 1, true, NumberNotation::Scientific), std::out_of_range);
  EXPECT_THROW(MoneyText::Format(5, -1, 1, true, NumberNotation::Engineering), std::out_of_range);
}

TEST(NotationText, NamesAndStoredNumbersReadBack) {
  for (NumberNotation n : {NumberNotation::Short, NumberNotation::Scientific, NumberNotation::Engineering}) {
    // The parse result is optional, and an empty one equals no notation, so a name that fails to
    // parse fails here.
    EXPECT_EQ(ParseNotation(NotationName(n)), n);
    EXPECT_EQ(NotationFromInt(static_cast<int32_t>(n)), n);
  }
  // Names are matched with their case: this spelling is refused although Short is a notation.
  EXPECT_FALSE(ParseNotation("Short").has_value());
  // A stored number outside the known ones gives an empty result, not an enum value without a
  // name.
  EXPECT_FALSE(NotationFromInt(3).has_value());
  EXPECT_FALSE(NotationFromInt(-1).has_value());
}

}  // namespace
}  // namespace Pelmora::HCPelmoraCore
