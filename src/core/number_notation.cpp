/*
 * Writes money amounts in the chosen notation and maps notations to and from names and stored
 * numbers. Format builds the short text first and returns it unless another notation is wanted and
 * the amount is finite and long enough. Only then does it assemble its own text, from the digits
 * and exponent that snprintf has already rounded.
 */
#include "core/number_notation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/math_helper.h"
#include "platform/engine/engine.h"
#include "platform/text/culture.h"

namespace Pelmora::HCPelmoraCore {

// The bool exists for its initializer, which registers the hook without any call from other code.
const bool MoneyText::_resetRegistered =
    Platform::Engine::AddResetHook([] { MoneyText::setNotation(NumberNotation::Short); });

const char* NotationName(NumberNotation notation) {
  switch (notation) {
    case NumberNotation::Short: return "short";
    case NumberNotation::Scientific: return "scientific";
    case NumberNotation::Engineering: return "engineering";
  }
  return "short";
}

std::optional<NumberNotation> ParseNotation(std::string_view name) {
  for (NumberNotation n : {NumberNotation::Short, NumberNotation::Scientific, NumberNotation::Engineering}) {
    if (name == NotationName(n)) return n;
  }
  return std::nullopt;
}

std::optional<NumberNotation> NotationFromInt(int32_t value) {
  if (value < 0 || value > 2) return std::nullopt;
  return static_cast<NumberNotation>(value);
}

std::string MoneyText::Format(double amount, int roundTo, int doIfDigitsMoreThan, bool useFlooredAmount) {
  return Format(amount, roundTo, doIfDigitsMoreThan, useFlooredAmount, _notation);
}

std::string MoneyText::Format(double amount, int roundTo, int doIfDigitsMoreThan, bool useFlooredAmount,
                              NumberNotation notation) {
  // The short text also checks roundTo for every notation and amount.
  std::string shortText =
      MathHelper::ToAmericanMoneyStringFormat(amount, roundTo, doIfDigitsMoreThan, useFlooredAmount);
  if (notation == NumberNotation::Short || !std::isfinite(amount)) return shortText;
  // Floor goes toward minus infinity, so -1234567.5 is written from the magnitude 1234568.
  double floored = std::floor(amount);
  double magnitude = std::fabs(floored);
  // The short form's group count: its digits beyond the threshold, in threes.
  char plain[400];
  int digits = std::snprintf(plain, sizeof plain, "%.0f", magnitude);
  // With a threshold of 3, 12345 has two digits beyond it, floor(2 / 3) is 0 and the short text
  // stays; 123456 has three and goes on.
  if (std::floor(static_cast<float>(digits - doIfDigitsMoreThan) / 3.0f) <= 0) return shortText;

  // Three significant digits, correctly rounded: "d.dde+XX".
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2e", magnitude);
  std::string mantissa{buf[0], buf[2], buf[3]};
  // Read after rounding, so a carry is already in it: 999999 prints as "1.00e+06" and gives 6.
  int exponent = std::atoi(buf + 5);
  int point = 1;  // digits in front of the separator
  if (notation == NumberNotation::Engineering) {
    // The shift of 0 to 2 moves digits in front of the separator and lowers the exponent by as
    // much: 12345678 has the digits "123" and exponent 7, so shift 1 gives 12.3e6.
    int shift = ((exponent % 3) + 3) % 3;
    point += shift;
    exponent -= shift;
  }
  std::string whole = mantissa.substr(0, static_cast<size_t>(point));
  std::string fraction = mantissa.substr(static_cast<size_t>(point));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  const Platform::NumberFormat& nf = Platform::Culture::Current();
  std::string text = floored < 0 ? nf.negativeSign : std::string();
  text += whole;
  if (!fraction.empty()) text += nf.decimalSeparator + fraction;
  text += 'e';
  text += std::to_string(exponent);
  return text;
}

}  // namespace Pelmora::HCPelmoraCore
