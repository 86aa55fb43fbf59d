/*
 * Shows how far a long job has come as one terminal line that is redrawn in place. Update takes
 * the elapsed real time from the construction of the bar, lets FormatProgress build the text and
 * overwrites the line with it. Finish wipes the line and switches drawing off, and the destructor
 * calls it too.
 */
#include "app/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace Pelmora::App {

std::string ClockText(long seconds) {
  long s = std::max(0L, seconds);
  char buf[32];
  if (s >= 3600) {
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  }
  return buf;
}

std::string FormatProgress(double done, double total, double wallSeconds, int width) {
  // A total of zero or less counts as complete, which avoids the division; the clamp keeps an
  // overshoot at 100%.
  double fraction = total > 0 ? std::clamp(done / total, 0.0, 1.0) : 1.0;
  const size_t cells = width > 0 ? static_cast<size_t>(width) : 0;
  const auto filled = std::min(cells, static_cast<size_t>(fraction * static_cast<double>(cells)));
  std::string bar;
  bar.reserve(cells + 2);
  bar.append(1, '[').append(filled, '#').append(cells - filled, '.').append(1, ']');
  char buf[160];
  std::string speed = "--";
  std::string eta = "--";
  // Both divisions below need a positive divisor: 1800 of 3600 after 2 s gives 900x and "0:02"
  // left.
  if (wallSeconds > 0 && done > 0) {
    double multiple = done / wallSeconds;
    char s[32];
    std::snprintf(s, sizeof s, "%.0fx", multiple);
    speed = s;
    eta = ClockText(std::lround(std::max(0.0, (total - done) / multiple)));
  }
  std::snprintf(buf, sizeof buf, "%s %3d%%  %.2f h of %.2f h  %s real time  ETA %s", bar.c_str(),
                static_cast<int>(fraction * 100), done / 3600, total / 3600, speed.c_str(), eta.c_str());
  return buf;
}

ProgressBar::ProgressBar(std::FILE* out, bool shown) : _out(out), _shown(shown) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(double done, double total) {
  if (!_shown) return;
  Clock::time_point now = Clock::now();
  // The last update, with done at total, is drawn however soon it comes.
  if (now - _lastDraw < std::chrono::milliseconds(100) && done < total) return;
  _lastDraw = now;
  double wall = std::chrono::duration<double>(now - _start).count();
  // Erasing to the line's end removes what a longer text left.
  std::fprintf(_out, "\r%s\x1b[K", FormatProgress(done, total, wall).c_str());
  std::fflush(_out);
}

void ProgressBar::Finish() {
  if (!_shown) return;
  std::fprintf(_out, "\r\x1b[K");
  std::fflush(_out);
  _shown = false;
}

bool IsTerminal(std::FILE* stream) { return ::isatty(fileno(stream)) == 1; }

}  // namespace Pelmora::App
