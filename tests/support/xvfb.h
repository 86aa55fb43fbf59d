#pragma once
// A private X server for tests that open windows: starts Xvfb on a free display number and
// points DISPLAY at it for the life of the object.

#include <string>

namespace Pelmora::Testing {

class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // Whether the server runs; when not, `problem()` says why (for a GTEST_SKIP message).
  bool running() const { return _pid > 0; }
  const std::string& problem() const { return _problem; }

 private:
  int _pid = -1;
  std::string _problem;
  std::string _previousDisplay;
  bool _hadDisplay = false;
};

}  // namespace Pelmora::Testing
