/*
 * Keeps the away earnings in the store as text and moves them into the wallet. Read takes the pair
 * only when both texts parse and are in range, so a damaged save counts as nothing waiting. Apply
 * pays, empties the caller's record through its reference and writes that record, so the store
 * gets two zeros and the new time.
 */
#include "game/collect_away.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "economy/progress.h"
#include "platform/prefs/prefs_store.h"

using Pelmora::Platform::PrefsStore;
namespace Constants = Pelmora::Constants;

namespace {

bool ReadNumber(const std::string& text, double& value) {
  // from_chars skips no leading space, and the end test refuses leftovers: "12.5" reads, while
  // "12.5x" and "inf" do not.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The shortest text that reads back to the same amount.
std::string AmountText(double amount) {
  char buf[32];
  // Seventeen digits restore any finite double: 0.1 stops at 15, but 0.1 + 0.2 needs all 17.
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, amount);
    double back = 0;
    if (ReadNumber(buf, back) && back == amount) break;
  }
  return buf;
}

}  // namespace

std::string WallTimeText(double seconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", seconds);
  return buf;
}

void AwayEarnings::Write(double now) const {
  PrefsStore::SetString(Constants::OFFLINE_PENDING_SECONDS, waiting() ? WallTimeText(seconds) : "0");
  PrefsStore::SetString(Constants::OFFLINE_PENDING_AMOUNT, waiting() ? AmountText(amount) : "0");
  PrefsStore::SetString(Constants::LAST_SAVE_TIME, WallTimeText(now));
  Progress::Commit();
}

AwayEarnings AwayEarnings::Read() {
  AwayEarnings e;
  double seconds = 0, amount = 0;
  if (ReadNumber(PrefsStore::GetString(Constants::OFFLINE_PENDING_SECONDS), seconds) &&
      ReadNumber(PrefsStore::GetString(Constants::OFFLINE_PENDING_AMOUNT), amount) && seconds > 0 && amount >= 0) {
    e.seconds = seconds;
    e.amount = amount;
  }
  return e;
}

CommandQuery CollectAwayCommand::Query() const { return {_waiting.waiting() ? Refusal::None : Refusal::Missing, 0}; }

void CollectAwayCommand::Apply(const CommandQuery&) {
  // Pay before the reset below, which zeroes this amount.
  Progress::wallet().AddMoney(_waiting.amount);
  _waiting = {};
  _waiting.Write(_now);
  Progress::SaveMoney();
}
