#pragma once
// Income per minute as a player sees it: money earned over the last minute of game time, from
// one-second buckets. Money that goes down (purchases) is no income.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Pelmora::App {

class IncomeMeter {
 public:
  // Tells the money after a frame of `seconds` of game time.
  void Observe(double money, double seconds);
  // Tells the money right after a purchase, so that the spending is not taken for a loss.
  void Reset(double money) {
    _lastMoney = money;
    _started = true;
  }
  // Money earned over the last 60 s of game time.
  double perMinute() const;
  // Game seconds of the second being filled that are gone, [0, 1).
  double secondGone() const { return _inSecond; }
  // Money earned in the newest `seconds` of the closed seconds (all 60 at most), and in the
  // second being filled.
  double Newest(int seconds) const;
  double current() const { return _current; }

 private:
  std::array<double, 60> _buckets{};
  size_t _next = 0;
  double _current = 0;   // earned in the second being filled
  double _inSecond = 0;  // game seconds of that second already gone
  double _lastMoney = 0;
  bool _started = false;
};

// Tells `meter` of `frames` frames of 1/60 s passed at once as observing them one by one would
// have, from the money at the frames where its seconds close: `moneyAt(k)` the money after the
// k-th of them (1 the first; `moneyAt(frames)` where they end).
void ObserveFrames(IncomeMeter& meter, int64_t frames, const std::function<double(int64_t)>& moneyAt);

}  // namespace Pelmora::App
