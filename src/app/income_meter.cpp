#include "app/income_meter.h"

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

double IncomeMeter::perMinute() const {
  return std::accumulate(_buckets.begin(), _buckets.end(), 0.0);
}

}  // namespace Pelmora::App
