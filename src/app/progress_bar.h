#pragma once
// A one-line progress bar for long work on a terminal: simulated time done, how many times
// faster than real time it runs, and the time left.

#include <chrono>
#include <cstdio>
#include <string>

namespace Pelmora::App {

// Whole seconds as a clock: "4:05" under an hour, "1:02:03" from it on (0 below 0).
std::string ClockText(long seconds);

// The bar's text for `done` of `total` simulated seconds after `wallSeconds` of real time,
// `width` characters of bar: "[#####.....]  50%  0.5 h of 1.0 h  812x  ETA 0:04".
std::string FormatProgress(double done, double total, double wallSeconds, int width = 30);

class ProgressBar {
 public:
  // Draws on `out` only when `shown` (a terminal); otherwise every call does nothing.
  ProgressBar(std::FILE* out, bool shown);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Redraws at most ten times a second.
  void Update(double done, double total);
  // Clears the line; the bar is not drawn again.
  void Finish();
  bool shown() const { return _shown; }

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* _out;
  bool _shown;
  Clock::time_point _start = Clock::now();
  Clock::time_point _lastDraw{};
};

// Whether `stream` (stdin, stdout or stderr) is a terminal.
bool IsTerminal(std::FILE* stream);

}  // namespace Pelmora::App
