#pragma once
// Small numeric helpers of the core library, above all the short money text of the HUD.

#include <cstdint>
#include <string>

#include "platform/math/vector.h"

namespace Pelmora::HCPelmoraCore {

class MathHelper {
 public:
  MathHelper() = delete;

  // The short money text: plain digits below the threshold, otherwise a mantissa with at most
  // `roundTo` decimals and a suffix: K, M, B, T for 10^3 .. 10^12 groups, then aa, ab, .. az,
  // ba .. for every further group of three digits. Uses the current culture's decimal separator
  // and minus sign. Throws std::out_of_range when roundTo lies outside 0..15.
  static std::string ToAmericanMoneyStringFormat(double amount, int roundTo, int doIfDigitsMoreThan,
                                                 bool useFlooredAmount);
  // Number of decimal digits of n, computed in single precision (so a number just under a power
  // of ten can count one more); 1 for 0, and the digits of |n| for a negative n.
  static int CountDigit(int64_t n);
  // 1 - (2x - 1)^2: 0 at 0 and 1, peak 1 at 0.5; not clamped.
  static float LerpInvParabola(float x);
  // The smooth step 3t^2 - 2t^3 with t clamped to 0..1; the curve of every fade and bump.
  static float SmoothStep01(float t);
  // A smooth bump: 0 at 0, 1 at 0.5, 0 at 1.
  static float LerpInvParabolaSmooth(float x);
  // A smooth rise from yBegin to yPeak at xShift, then a smooth fall to yEnd at 1.
  static float LerpInvParabolaSmoothShift(float x, float xShift, float yBegin, float yPeak, float yEnd);
  // Whether point lies inside the triangle, tested in the X-Z plane (even-odd crossings).
  static bool IsPointInTriangle(Platform::Vector3 point, Platform::Vector3 a, Platform::Vector3 b, Platform::Vector3 c);
  // Whether the two segments cross properly (touching ends and collinear overlap do not count);
  // result gets the crossing point, or (0, 0).
  static bool CrossPoint(Platform::Vector2 segment0Point0, Platform::Vector2 segment0Point1,
                         Platform::Vector2 segment1Point0, Platform::Vector2 segment1Point1, Platform::Vector2& result);
  // |a - b| < max(max(|a|, |b|) * 1e-6, spread).
  static bool Approximately(float a, float b, float spread);
  // The float test on x, then y, then z.
  static bool Approximately(Platform::Vector3 a, Platform::Vector3 b, float spread);
};

}  // namespace Pelmora::HCPelmoraCore
