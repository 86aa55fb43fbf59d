// The money text of the three call configurations, and the other helpers.

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>

#include "core/math_helper.h"
#include "platform/text/culture.h"

namespace Pelmora::HCPelmoraCore {
namespace {

using Platform::Culture;
using Platform::Vector2;
using Platform::Vector3;

// Pairs an amount with the text expected from each of three argument sets, so one table row checks
// three calls. The rows in the two money suites below pass through text() twice, once for the
// test's name and once for the printed parameter, and then reach ReadsAsDesigned, which formats
// the amount three times. The later tests call the formatter directly to cover culture, argument
// range, threshold and ties. The current culture is shared by the whole process, so tests that
// change it put the default back.
struct MoneyCase {
  double amount;
  const char* counter;  // (1, 1, true)
  const char* button;   // (1, 1, false)
  const char* income;   // (2, 1, false)
  // The shortest text that reads back as the same double, so no two amounts print alike.
  std::string text() const {
    // The longest shortest-form double takes 24 characters, as in -1.7976931348623157e+308, so 32
    // cannot overflow and the error code needs no check.
    char buf[32];
    // to_chars writes no terminating NUL, so the length has to come from the returned end pointer.
    // The cast is needed because braces refuse the narrowing from a signed difference to size_t.
    return {buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, amount).ptr - buf)};
  }
  // GoogleTest finds this by argument-dependent lookup; without it a failure would show the struct
  // as raw bytes.
  friend void PrintTo(const MoneyCase& c, std::ostream* os) { *os << c.text(); }
};

// A case's name: its amount, with "p" for the point ("7p25", "1e300").
std::string AmountName(const ::testing::TestParamInfo<MoneyCase>& info) {
  // GoogleTest accepts only letters, digits and underscores in a name and demands that names in a
  // suite differ. A minus sign would pass through unchanged, so a negative amount or exponent
  // cannot be added to these tables without extending the loop.
  std::string name;
  for (char ch : info.param.text()) {
    // 1000000 prints as "1e+06" and becomes "1e06"; 7.25 becomes "7p25".
    if (ch == '.')
      name += 'p';
    else if (ch != '+')
      name += ch;
  }
  return name;
}

// The expected texts use the default culture's decimal point, so it is set before each case as
// well as after, in case an earlier test left another one.
class MoneyTextTest : public ::testing::TestWithParam<MoneyCase> {
 protected:
  void SetUp() override { Culture::SetCurrent({}); }
  void TearDown() override { Culture::SetCurrent({}); }
};

TEST_P(MoneyTextTest, ReadsAsDesigned) {
  const MoneyCase& c = GetParam();
  // With the flag true an amount below the first suffix loses its fraction by flooring: 999.96
  // gives "999". A suffixed amount still keeps a decimal, as in "1.3K" for 1250.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(c.amount, 1, 1, true), c.counter) << "counter";
  // The same rounding without flooring gives "1000" for 999.96. It gets no K, because the suffix
  // follows from the amount and not from the rounded text.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(c.amount, 1, 1, false), c.button) << "button";
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(c.amount, 2, 1, false), c.income) << "income";
}

// The suffix is chosen before rounding, so 999999 becomes 999.999 thousand and then "1000K", not
// "1M". Trailing zeros go: 1999 at two decimals is 2.00 and prints "2K". Dropping the fraction
// first matters for 1249.99, which counts as 1249 and gives "1.2K", while 1250 would give "1.3K".
INSTANTIATE_TEST_SUITE_P(
    BelowATrillion, MoneyTextTest,
    ::testing::Values(MoneyCase{0, "0", "0", "0"}, MoneyCase{7.25, "7", "7.2", "7.25"},
                      MoneyCase{12.34, "12", "12.3", "12.34"}, MoneyCase{999, "999", "999", "999"},
                      MoneyCase{999.96, "999", "1000", "999.96"}, MoneyCase{1000, "1K", "1K", "1K"},
                      MoneyCase{1250, "1.3K", "1.3K", "1.25K"}, MoneyCase{1500, "1.5K", "1.5K", "1.5K"},
                      MoneyCase{1999, "2K", "2K", "2K"}, MoneyCase{10000, "10K", "10K", "10K"},
                      MoneyCase{999999, "1000K", "1000K", "1000K"}, MoneyCase{1000000, "1M", "1M", "1M"},
                      MoneyCase{1234567, "1.2M", "1.2M", "1.23M"}, MoneyCase{45678901, "45.7M", "45.7M", "45.68M"},
                      MoneyCase{2500000000, "2.5B", "2.5B", "2.5B"},
                      // The fraction never reaches a suffixed text.
                      MoneyCase{1249.99, "1.2K", "1.2K", "1.25K"}, MoneyCase{0.30000001192092896, "0", "0.3", "0.3"},
                      MoneyCase{999999999999, "1000B", "1000B", "1000B"}),
    AmountName);

// Beyond the named suffixes: T, then two letters for every further group of three digits.
INSTANTIATE_TEST_SUITE_P(FromATrillionUp, MoneyTextTest,
                         ::testing::Values(MoneyCase{1e12, "1T", "1T", "1T"}, MoneyCase{1.5e12, "1.5T", "1.5T", "1.5T"},
                                           MoneyCase{123456789012345, "123.5T", "123.5T", "123.46T"},
                                           MoneyCase{999999999999999, "1000T", "1000T", "1000T"},
                                           MoneyCase{1e15, "1aa", "1aa", "1aa"},
                                           MoneyCase{1e16, "10aa", "10aa", "10aa"},
                                           MoneyCase{1234567890123456789.0, "1.2ab", "1.2ab", "1.23ab"},
                                           MoneyCase{9223372036854775807.0, "9.2ab", "9.2ab", "9.22ab"},
                                           MoneyCase{4.56e78, "4.6av", "4.6av", "4.56av"},
                                           MoneyCase{4.56e168, "4.6bz", "4.6bz", "4.56bz"},
                                           MoneyCase{1e300, "1dr", "1dr", "1dr"}),
                         AmountName);

TEST(MoneyTextCultureTest, UsesTheCurrentDecimalSeparatorAndMinusSign) {
  // The pair is the decimal separator and the minus sign. The sign here is three bytes long in
  // UTF-8, so code that assumes a single character would fail.
  Culture::SetCurrent({",", "\xe2\x88\x92"});
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(1500, 1, 1, false), "1,5K");
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(7.25, 1, 1, false), "7,2");
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(12.34, 2, 1, false), "12,34");
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(1234567, 2, 1, false), "1,23M");
  // No decimal is left, so no separator may appear either.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(10000, 1, 1, true), "10K");
  // aa stands for 1e15 and ab for 1e18, which makes this 1.5 of the latter.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(1.5e18, 1, 1, true), "1,5ab");
  // The expected literal is split after the sign because a hex escape takes in every hex digit
  // that follows; joined, the 7 would become part of the last escape.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(-7.5, 1, 1, false),
            "\xe2\x88\x92"
            "7,5");
  Culture::SetCurrent({});
}

// A separator of several bytes goes as a whole when no decimal is left after it.
struct SeparatorCase {
  // Also used as the test's name, so it must be unique and made of letters, digits or underscores.
  const char* name;
  const char* separator;
  double amount;
  int roundTo;
  // Passed as the last argument, the one that floors amounts below the first suffix.
  bool counter;
  const char* text;
  friend void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.name; }
};

// No SetUp is needed, since the test body sets its own culture before formatting.
class MoneyTextSeparatorTest : public ::testing::TestWithParam<SeparatorCase> {
 protected:
  void TearDown() override { Culture::SetCurrent({}); }
};

TEST_P(MoneyTextSeparatorTest, DropsTheWholeSeparator) {
  const SeparatorCase& c = GetParam();
  // The minus sign stays fixed so that the separator is the only part of the culture that varies.
  Culture::SetCurrent({c.separator, "-"});
  // 1000 at one decimal is "1", the separator and "0" before trimming. Once the zero goes, cutting
  // one byte would leave half a character, or a lone ":" in the "::" case.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(c.amount, c.roundTo, 1, c.counter), c.text);
}

// ArabicKeptDecimal is the counterpart: its decimal is not zero, so the separator must survive.
// Its literal is split because the 5 would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(Cultures, MoneyTextSeparatorTest,
                         ::testing::Values(SeparatorCase{"ArabicThousandK", "\xd9\xab", 1000, 1, false, "1K"},
                                           SeparatorCase{"ArabicThousandCounter", "\xd9\xab", 1000, 1, true, "1K"},
                                           SeparatorCase{"ArabicWholeAmount", "\xd9\xab", 7, 2, false, "7"},
                                           SeparatorCase{"ArabicMillionTwoDecimals", "\xd9\xab", 2000000, 2, false,
                                                         "2M"},
                                           SeparatorCase{"ArabicKeptDecimal", "\xd9\xab", 1500, 1, false,
                                                         "1\xd9\xab"
                                                         "5K"},
                                           SeparatorCase{"TwoAsciiBytes", "::", 3000, 1, false, "3K"},
                                           SeparatorCase{"CommaThousand", ",", 1000, 1, false, "1K"}),
                         [](const ::testing::TestParamInfo<SeparatorCase>& p) { return std::string(p.param.name); });

TEST(MoneyTextArgumentsTest, RoundToOutsideItsRangeIsAnErrorForEveryAmount) {
  // The two values just outside the accepted range of 0 to 15.
  for (int roundTo : {-1, 16}) {
    // The amounts cover plain and suffixed texts. With the flag true, 0 and 5 print no decimals,
    // yet the bad argument must still be reported and not pass unnoticed.
    for (double amount : {0.0, 5.0, 1e6, 1e20}) {
      EXPECT_THROW(MathHelper::ToAmericanMoneyStringFormat(amount, roundTo, 1, true), std::out_of_range);
    }
  }
  // 15 is the upper end of the range, and it adds no padding zeros.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(1.25, 15, 1, false), "1.25");
  // 0 is the lower end: 1.25 thousand rounds to a whole 1.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(1250, 0, 1, false), "1K");
}

TEST(MoneyTextArgumentsTest, ThresholdAndRoundingFollowTheArguments) {
  // A higher threshold keeps more plain digits; the general format writes them.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(123456.75, 1, 4, false), "123456.8");
  // The threshold of 4 asks for four whole digits before the suffix. In thousands the amount is
  // 1234.567, which has them, so K is used and not M. The 123456.75 above would have only three
  // and stays plain.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(1234567.5, 1, 4, true), "1234.6K");
  // Ties go to even below the threshold, away from zero in a mantissa.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(0.125, 2, 1, false), "0.12");
  // 0.125 and 1.125 are both exact in binary, so these are real ties: the first goes down to the
  // even 2, the second up to 3.
  EXPECT_EQ(MathHelper::ToAmericanMoneyStringFormat(1125, 2, 1, false), "1.13K");
}

TEST(MathHelperTest, CountDigitInSinglePrecision) {
  // 99999999 has eight digits but counts as 9, because a float cannot hold it and rounds it to
  // 100000000. 999999 and 1000000 convert exactly and pin the step from six to seven digits. Zero
  // counts as one digit, and a minus sign is not counted.
  const std::pair<int64_t, int> cases[] = {{1, 1},       {9, 1},        {10, 2}, {999999, 6},
                                           {1000000, 7}, {99999999, 9}, {0, 1},  {-250, 3}};
  for (auto [n, digits] : cases) EXPECT_EQ(MathHelper::CountDigit(n), digits) << n;
}

TEST(MathHelperTest, Curves) {
  // The three points fit 4t(1 - t): 0 at both ends, 1 in the middle, and 4 * 1.5 * -0.5 = -3
  // beyond the end.
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabola(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabola(0.25f), 0.75f);
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabola(1.5f), -3.0f) << "not clamped";
  // At the quarter points this curve is at half height, where the plain parabola is already at
  // 0.75.
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabolaSmooth(0.25f), 0.5f);
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabolaSmooth(0.75f), 0.5f);
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabolaSmooth(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabolaSmooth(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabolaSmooth(1.0f), 0.0f);
  // After t come the peak's position, the start value, the peak value and the end value. The curve
  // climbs from 0.1 at t = 0 to 1 at t = 0.2 and falls to 0.5 at t = 1.
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabolaSmoothShift(0.0f, 0.2f, 0.1f, 1.0f, 0.5f), 0.1f);
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabolaSmoothShift(0.2f, 0.2f, 0.1f, 1.0f, 0.5f), 1.0f);
  // 0.6 is halfway from the peak at 0.2 to the end at 1, so the value is halfway from 1 to 0.5.
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabolaSmoothShift(0.6f, 0.2f, 0.1f, 1.0f, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(MathHelper::LerpInvParabolaSmoothShift(1.0f, 0.2f, 0.1f, 1.0f, 0.5f), 0.5f);
}

TEST(MathHelperTest, PointInTriangleInTheXZPlane) {
  // Seen from above, the corners are (-1, 0), (1, 0) and (0, 2) in X and Z. Their heights differ
  // so that a test using Y would go wrong.
  Vector3 a{-1, 0, 0}, b{1, 5, 0}, c{0, -5, 2};
  EXPECT_TRUE(MathHelper::IsPointInTriangle({0, 100, 0.5f}, a, b, c)) << "Y is ignored";
  // Inside the bounding box but outside the triangle, which at Z = 1.5 reaches only to X = 0.25.
  EXPECT_FALSE(MathHelper::IsPointInTriangle({0.9f, 0, 1.5f}, a, b, c));
  EXPECT_FALSE(MathHelper::IsPointInTriangle({0, 0, -0.1f}, a, b, c));
}

TEST(MathHelperTest, CrossPointCountsOnlyProperCrossings) {
  // A start value that no expected result equals, so a call that leaves r untouched is noticed.
  Vector2 r{9, 9};
  // The first two points form one segment and the last two the other; these diagonals meet in the
  // middle.
  EXPECT_TRUE(MathHelper::CrossPoint({0, 0}, {2, 2}, {0, 2}, {2, 0}, r));
  EXPECT_FLOAT_EQ(r.x, 1);
  EXPECT_FLOAT_EQ(r.y, 1);
  // In the last row the lines y = x and y = 3 - x meet at (1.5, 1.5), past the end of both
  // segments.
  const Vector2 failing[][4] = {
      {{0, 0}, {1, 1}, {1, 1}, {2, 0}},  // shared end point
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}},  // collinear overlap
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}},  // parallel
      {{0, 0}, {1, 1}, {3, 0}, {2, 1}},  // lines cross outside the segments
  };
  for (const auto& f : failing) {
    // Set again for each row, or the zeros from the row before would hide a call that does not
    // write r.
    r = {9, 9};
    EXPECT_FALSE(MathHelper::CrossPoint(f[0], f[1], f[2], f[3], r));
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(r, (Vector2{0, 0}));
  }
}

TEST(MathHelperTest, ApproximatelyIsRelativeOrAbsolute) {
  // With no absolute tolerance a difference of 0.0000005 next to zero is too much, while the far
  // larger 0.5 passes at a million, where it is the same 0.0000005 in relative terms.
  EXPECT_FALSE(MathHelper::Approximately(0.0f, 0.0000005f, 0.0f));
  EXPECT_TRUE(MathHelper::Approximately(1000000.0f, 1000000.5f, 0.0f));
  EXPECT_TRUE(MathHelper::Approximately(0.0f, 0.0000005f, 0.001f));
  EXPECT_TRUE(MathHelper::Approximately(Vector3{1, 2, 3}, Vector3{1, 2, 3.0005f}, 0.001f));
  // One component out of tolerance is enough to make the vectors differ.
  EXPECT_FALSE(MathHelper::Approximately(Vector3{1, 2, 3}, Vector3{1, 2.1f, 3}, 0.001f));
}

}  // namespace
}  // namespace Pelmora::HCPelmoraCore
