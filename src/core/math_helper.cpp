#include "core/math_helper.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/text/culture.h"

namespace Pelmora::HCPelmoraCore {

using Platform::Culture;
using Platform::NumberFormat;
using Platform::Vector2;
using Platform::Vector3;

namespace {

constexpr double kPowersOf10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Below this an integral double's general-format text is its plain digits.
constexpr double kPlainDigitsLimit = 1e15;

void AppendDigits(std::string& out, uint64_t v) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) out += buf[--n];
}

std::string NonFinite(double v) { return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"); }

// The general format: up to 15 significant digits, exponent form from 1E+15 up and below 1E-04.
std::string GeneralFormat(double v, const NumberFormat& nf) {
  if (!std::isfinite(v)) return NonFinite(v);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string out;
  for (const char* p = buf; *p; ++p) {
    if (*p == '.') {
      out += nf.decimalSeparator;
    } else if (*p == '-' && p == buf) {
      out += nf.negativeSign;
    } else {
      out += *p;
    }
  }
  // A negative zero reads as plain zero.
  if (out.size() == nf.negativeSign.size() + 1 && out.back() == '0' &&
      out.compare(0, nf.negativeSign.size(), nf.negativeSign) == 0) {
    out.assign(1, '0');
  }
  return out;
}

// General text of the integer k / 10^decimals when |k| < 10^15, without formatting the double:
// a decimal of at most 15 significant digits comes back unchanged from its nearest double.
std::string ScaledIntegerText(double k, int decimals, const NumberFormat& nf) {
  std::string digits;
  AppendDigits(digits, static_cast<uint64_t>(std::fabs(k)));
  std::string out;
  if (k < 0) out += nf.negativeSign;
  if (decimals == 0) return out + digits;
  if (digits.size() <= static_cast<size_t>(decimals))
    digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
  size_t point = digits.size() - static_cast<size_t>(decimals);
  size_t end = digits.size();
  while (end > point && digits[end - 1] == '0') --end;
  out.append(digits, 0, point);
  if (end > point) {
    out += nf.decimalSeparator;
    out.append(digits, point, end - point);
  }
  return out;
}

// Step 2: the amount rounded to `roundTo` decimals, ties to even, in the general format.
std::string RoundedText(double amount, int roundTo, const NumberFormat& nf) {
  if (!std::isfinite(amount) || std::fabs(amount) >= 1e16) return GeneralFormat(amount, nf);
  double p = kPowersOf10[roundTo];
  double k = std::nearbyint(amount * p);
  double r = k / p;
  if (k == 0) return "0";
  if (std::fabs(k) < kPlainDigitsLimit && std::fabs(r) >= 1e-4) return ScaledIntegerText(k, roundTo, nf);
  return GeneralFormat(r, nf);
}

// The fixed-point text with `decimals` decimals of the exact decimal intDigits.fracDigits,
// rounded half away from zero.
std::string FixedPoint(bool negative, std::string intDigits, std::string fracDigits, int decimals,
                       const NumberFormat& nf) {
  auto n = static_cast<size_t>(decimals);
  bool roundUp = fracDigits.size() > n && fracDigits[n] >= '5';
  fracDigits.resize(n, '0');
  if (intDigits.empty()) intDigits.assign(1, '0');
  if (roundUp) {
    std::string all;
    all.reserve(intDigits.size() + fracDigits.size() + 1);
    all.append(intDigits).append(fracDigits);
    size_t i = all.size();
    while (i > 0) {
      if (all[i - 1] == '9') {
        all[i - 1] = '0';
        --i;
      } else {
        ++all[i - 1];
        break;
      }
    }
    if (i == 0) all.insert(0, 1, '1');
    intDigits = all.substr(0, all.size() - n);
    fracDigits = all.substr(all.size() - n);
  }
  bool zero = std::all_of(intDigits.begin(), intDigits.end(), [](char c) { return c == '0'; }) &&
              std::all_of(fracDigits.begin(), fracDigits.end(), [](char c) { return c == '0'; });
  std::string out;
  if (negative && !zero) out += nf.negativeSign;
  out += intDigits;
  if (n > 0) {
    out += nf.decimalSeparator;
    out += fracDigits;
  }
  return out;
}

// Step 7: trailing zeros of the fraction go, and the separator with them when nothing is left.
void TrimFraction(std::string& text, const NumberFormat& nf) {
  if (nf.decimalSeparator.empty() || text.find(nf.decimalSeparator) == std::string::npos) return;
  const std::string& sep = nf.decimalSeparator;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (text.size() >= sep.size() && text.compare(text.size() - sep.size(), sep.size(), sep) == 0) {
    text.resize(text.size() - sep.size());
  }
}

void AppendSuffix(std::string& text, int groups) {
  static const char* const kNamed[] = {"", "K", "M", "B", "T"};
  if (groups <= 4) {
    text += kNamed[groups];
    return;
  }
  int index = groups - 5;
  text += static_cast<char>('a' + index / 26);
  text += static_cast<char>('a' + index % 26);
}

// Characters (not bytes) of a UTF-8 text, as the text's length counts them.
size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

int GroupCount(size_t length, int doIfDigitsMoreThan) {
  float diff = static_cast<float>(static_cast<int64_t>(length) - doIfDigitsMoreThan);
  return static_cast<int>(std::floor(diff / 3.0f));
}

}  // namespace

std::string MathHelper::ToAmericanMoneyStringFormat(double amount, int roundTo, int doIfDigitsMoreThan,
                                                    bool useFlooredAmount) {
  if (roundTo < 0 || roundTo > 15) {
    throw std::out_of_range("ToAmericanMoneyStringFormat: roundTo must lie in 0..15, got " + std::to_string(roundTo));
  }
  const NumberFormat& nf = Culture::Current();
  double floored = std::floor(amount);
  if (!std::isfinite(floored)) return NonFinite(floored);
  bool negative = floored < 0;

  if (std::fabs(floored) < kPlainDigitsLimit) {
    // Steps 1 and 3: the floored text is its plain digits.
    std::string digits;
    AppendDigits(digits, static_cast<uint64_t>(std::fabs(floored)));
    size_t signLength = negative ? CharCount(nf.negativeSign) : 0;
    int g = GroupCount(signLength + digits.size(), doIfDigitsMoreThan);
    if (g <= 0) {
      if (!useFlooredAmount) return RoundedText(amount, roundTo, nf);
      return (negative ? nf.negativeSign : std::string()) + digits;
    }
    // Step 5: the separator goes in front of the last 3g characters of the floored text.
    auto cut = static_cast<size_t>(3 * g);
    if (cut > signLength + digits.size()) {
      throw std::out_of_range("ToAmericanMoneyStringFormat: " + std::to_string(g) +
                              " digit groups do not fit the amount's text");
    }
    bool negativeMantissa = negative && cut < digits.size() + signLength;
    size_t intLength = digits.size() > cut ? digits.size() - cut : 0;
    // Steps 6 to 8. The mantissa text has at most 15 significant digits, so its fixed-point text
    // is the text itself rounded at `roundTo` decimals.
    std::string text = FixedPoint(negativeMantissa, digits.substr(0, intLength), digits.substr(intLength), roundTo, nf);
    TrimFraction(text, nf);
    AppendSuffix(text, g);
    return text;
  }

  // From 10^15 up the general format writes an exponent, which no separator can go into: take
  // the digit count and the 15 leading digits of the floored amount instead.
  char buf[40];
  auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(floored), std::chars_format::scientific, 14);
  *written.ptr = '\0';
  std::string lead(1, buf[0]);
  lead.append(buf + 2, 14);
  int exponent = std::atoi(buf + 17);
  size_t length = static_cast<size_t>(exponent) + 1 + (negative ? CharCount(nf.negativeSign) : 0);
  int g = GroupCount(length, doIfDigitsMoreThan);
  if (g <= 0) return useFlooredAmount ? GeneralFormat(floored, nf) : RoundedText(amount, roundTo, nf);
  int intLength = exponent + 1 - 3 * g;
  std::string intDigits, fracDigits;
  if (intLength <= 0) {
    fracDigits = std::string(static_cast<size_t>(-intLength), '0') + lead;
  } else if (static_cast<size_t>(intLength) >= lead.size()) {
    intDigits = lead + std::string(static_cast<size_t>(intLength) - lead.size(), '0');
  } else {
    intDigits = lead.substr(0, static_cast<size_t>(intLength));
    fracDigits = lead.substr(static_cast<size_t>(intLength));
  }
  std::string text = FixedPoint(negative, intDigits, fracDigits, roundTo, nf);
  TrimFraction(text, nf);
  AppendSuffix(text, g);
  return text;
}

int MathHelper::CountDigit(int64_t n) {
  float f = std::fabs(static_cast<float>(n));
  if (f < 1.0f) return 1;
  return static_cast<int>(std::floor(std::log10(f) + 1.0f));
}

float MathHelper::LerpInvParabola(float x) {
  float t = x + x - 1.0f;
  return 1.0f - t * t;
}

float MathHelper::SmoothStep01(float t) {
  t = Platform::Mathf::Clamp01(t);
  return 3.0f * t * t - 2.0f * t * t * t;
}

namespace {
float LerpBy(float a, float b, float s) { return b * s + a * (1.0f - s); }
}  // namespace

float MathHelper::LerpInvParabolaSmooth(float x) {
  if (x <= 0.5f) return LerpBy(0.0f, 1.0f, SmoothStep01(2.0f * x));
  return LerpBy(1.0f, 0.0f, SmoothStep01(2.0f * (x - 0.5f)));
}

float MathHelper::LerpInvParabolaSmoothShift(float x, float xShift, float yBegin, float yPeak, float yEnd) {
  if (x <= xShift) return LerpBy(yBegin, yPeak, SmoothStep01(x / xShift));
  return LerpBy(yPeak, yEnd, SmoothStep01((x - xShift) / (1.0f - xShift)));
}

bool MathHelper::IsPointInTriangle(Vector3 point, Vector3 a, Vector3 b, Vector3 c) {
  const Vector3 v[3] = {a, b, c};
  bool inside = false;
  for (int i = 0, j = 2; i < 3; j = i++) {
    if ((v[i].z > point.z) != (v[j].z > point.z)) {
      float x = v[i].x + (v[j].x - v[i].x) * (point.z - v[i].z) / (v[j].z - v[i].z);
      if (point.x < x) inside = !inside;
    }
  }
  return inside;
}

namespace {
float Cross(Vector2 u, Vector2 v) { return u.x * v.y - u.y * v.x; }
int Sign(float v) { return v >= 0 ? 1 : -1; }
}  // namespace

bool MathHelper::CrossPoint(Vector2 p0, Vector2 p1, Vector2 q0, Vector2 q1, Vector2& result) {
  result = {0, 0};
  Vector2 d0 = p1 - p0;
  float c1 = Cross(d0, q0 - p0);
  float c2 = Cross(d0, q1 - p0);
  if (c2 == 0 || c1 == 0 || Sign(c1) == Sign(c2)) return false;
  Vector2 d1 = q1 - q0;
  float c3 = Cross(d1, p0 - q0);
  float c4 = Cross(d1, p1 - q0);
  if (c4 == 0 || c3 == 0 || Sign(c3) == Sign(c4)) return false;
  float t = std::fabs(c3) / std::fabs(c4 - c3);
  result = p0 + d0 * t;
  return true;
}

bool MathHelper::Approximately(float a, float b, float spread) {
  return std::fabs(a - b) < std::max(std::max(std::fabs(a), std::fabs(b)) * 1e-6f, spread);
}

bool MathHelper::Approximately(Vector3 a, Vector3 b, float spread) {
  return Approximately(a.x, b.x, spread) && Approximately(a.y, b.y, spread) && Approximately(a.z, b.z, spread);
}

}  // namespace Pelmora::HCPelmoraCore
