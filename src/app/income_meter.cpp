#include "app/income_meter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Pelmora::App {

void IncomeMeter::Observe(double money, double seconds) {
  if (_started && money > _lastMoney) _current += money - _lastMoney;
  _lastMoney = money;
  _started = true;
  _inSecond += seconds;
  // A frame is far shorter than a second; an overlong one closes several seconds.
  while (_inSecond >= 1.0 - 1e-9) {
    _inSecond -= 1.0;
    _buckets[_next] = _current;
    _next = (_next + 1) % _buckets.size();
    _current = 0;
  }
}

double IncomeMeter::perMinute() const { return std::accumulate(_buckets.begin(), _buckets.end(), 0.0); }

double IncomeMeter::Newest(int seconds) const {
  double sum = 0;
  const size_t n = _buckets.size();
  for (size_t i = 1; i <= n && static_cast<int>(i) <= seconds; ++i) sum += _buckets[(_next + n - i) % n];
  return sum;
}

void ObserveFrames(IncomeMeter& meter, int64_t frames, const std::function<double(int64_t)>& moneyAt) {
  if (frames <= 0) return;
  // Only the last minute of seconds counts. The seconds before it go in one observation up to a
  // frame where one closes, so that the first second kept holds its own money, not what came
  // before it (61 closes kept: the frames may end on one more).
  int64_t at = 0;
  int64_t close = std::max<int64_t>(1, std::llround((1.0 - meter.secondGone()) * 60));
  if (const int64_t closes = (frames - 1 - close) / 60 + 1; close < frames && closes > 61) {
    const int64_t from = close + (closes - 61) * 60;
    meter.Observe(moneyAt(from), static_cast<double>(from) / 60);
    at = from;
    close = from + 60;
  }
  for (; close < frames; close += 60) {
    meter.Observe(moneyAt(close), static_cast<double>(close - at) / 60);
    at = close;
  }
  meter.Observe(moneyAt(frames), static_cast<double>(frames - at) / 60);
}

}  // namespace Pelmora::App
