/*
 * Turns the money into save text and back. Reading tries the saved form first, then rewrites the
 * current culture's minus sign and decimal separator and runs the same strict parser again. That
 * order matters: a text that already reads with "." is not reinterpreted by the culture.
 */
#include "core/money_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/text/culture.h"

namespace Pelmora::HCPelmoraCore {

namespace {

std::optional<double> ParseInvariant(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // from_chars takes a leading minus but no plus, so one plus is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text, so "12abc" gives nothing, and neither do "inf" and
  // "nan".
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  if (from.empty() || from == to) return;
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

std::string MoneyToText(double money) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, money);
  (void)ec;  // 64 characters hold any double
  return std::string(buf, end);
}

std::optional<double> MoneyFromText(const std::string& text) {
  if (auto v = ParseInvariant(text)) return v;
  const Platform::NumberFormat& culture = Platform::Culture::Current();
  if (culture.decimalSeparator == "." && culture.negativeSign == "-") return std::nullopt;
  std::string local = text;
  ReplaceAll(local, culture.negativeSign, "-");
  // With "," as the separator, "1234,5" becomes "1234.5".
  ReplaceAll(local, culture.decimalSeparator, ".");
  return ParseInvariant(local);
}

}  // namespace Pelmora::HCPelmoraCore
