/*
 * Holds a colour as plain floats usable in constant expressions. Values are stored as given,
 * without clamping, and compared channel by channel with no tolerance.
 */
#pragma once

namespace Pelmora::Platform {

// A colour of four floats, each 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace Pelmora::Platform
