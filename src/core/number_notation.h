#pragma once
// The notations a player can choose for every money text of the HUD: the short form with its
// K, M, B suffixes (the default), scientific (1.23e15) and engineering (12.3e15, exponents in
// steps of three). One process-wide choice, read by the money counter, the button prices and the
// floating income texts; put back to short when the engine resets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Pelmora::HCPelmoraCore {

enum class NumberNotation : int32_t {
  Short = 0,        // MathHelper's short text: 1.2K, 45.7M
  Scientific = 1,   // three significant digits and a power of ten: 1.23e15
  Engineering = 2,  // three significant digits and a power of ten divisible by three: 12.3e15
};

// "short", "scientific", "engineering".
const char* NotationName(NumberNotation notation);
// The notation of a name above; empty for anything else.
std::optional<NumberNotation> ParseNotation(std::string_view name);
// The notation of a stored number; empty outside 0..2.
std::optional<NumberNotation> NotationFromInt(int32_t value);

class MoneyText {
 public:
  MoneyText() = delete;

  // The notation every money text uses now; Short.
  static NumberNotation notation() { return _notation; }
  static void setNotation(NumberNotation notation) { _notation = notation; }

  // The money text in the current notation. The arguments are those of
  // MathHelper::ToAmericanMoneyStringFormat, whose text Short is. The other notations write
  // amounts that the short form writes without a suffix exactly as it does; larger ones (their
  // floored value, as the short form cuts its mantissa from) as a mantissa of three significant
  // digits without trailing zeros, "e" and the exponent: 1.5e3, 1.23e15; 1.5e3, 12.3e15, 123e15.
  // The current culture's decimal separator and minus sign are used.
  static std::string Format(double amount, int roundTo, int doIfDigitsMoreThan, bool useFlooredAmount);
  static std::string Format(double amount, int roundTo, int doIfDigitsMoreThan, bool useFlooredAmount,
                            NumberNotation notation);

 private:
  static inline NumberNotation _notation = NumberNotation::Short;
  static const bool _resetRegistered;
};

}  // namespace Pelmora::HCPelmoraCore
