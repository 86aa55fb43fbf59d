#pragma once
// The current culture's number symbols, one process-wide setting read by every number text.

#include <string>

namespace Pelmora::Platform {

struct NumberFormat {
  std::string decimalSeparator = ".";  // "." by default
  std::string negativeSign = "-";      // "-" by default
};

class Culture {
 public:
  static const NumberFormat& Current() { return _current; }
  static void SetCurrent(NumberFormat format) { _current = std::move(format); }

 private:
  static inline NumberFormat _current;
};

}  // namespace Pelmora::Platform
