#include "hud/income_rate_text.h"

#include <algorithm>

#include "core/math_helper.h"
#include "platform/time/time.h"

using namespace Pelmora::Platform;

namespace {
size_t WindowOf(float seconds) { return static_cast<size_t>(std::clamp(seconds, 1.0f, 60.0f)); }
}  // namespace

void IncomeRateText::AddIncome(double amount) {
  if (amount > 0) _current += amount;
}

double IncomeRateText::PerMinute() const {
  size_t seconds = std::min(WindowOf(windowSeconds), _filled);
  if (seconds == 0) return 0;
  double paid = 0;
  for (size_t i = 1; i <= seconds; ++i) paid += _seconds[(_next + _seconds.size() - i) % _seconds.size()];
  return paid * 60.0 / static_cast<double>(seconds);
}

void IncomeRateText::Start() { ShowRate(); }

void IncomeRateText::Update() {
  _inSecond += Time::deltaTime();
  // Frame times summed in single precision: sixty frames of 1/60 s make a second.
  constexpr float kSecond = 1 - 1e-4f;
  if (_inSecond < kSecond) return;
  // A long frame (a stall of the window) ends several seconds: the payments go to the first.
  for (size_t n = 0; _inSecond >= kSecond && n < _seconds.size(); ++n) {
    _inSecond -= 1;
    _seconds[_next] = _current;
    _next = (_next + 1) % _seconds.size();
    _filled = std::min(_filled + 1, _seconds.size());
    _current = 0;
  }
  _inSecond = std::clamp(_inSecond, 0.0f, 1.0f);
  ShowRate();
}

void IncomeRateText::ShowRate() {
  if (!incomeText) return;
  std::string rate = "+";
  rate += Pelmora::HCPelmoraCore::MathHelper::ToAmericanMoneyStringFormat(PerMinute(), 1, 1, false);
  incomeText->text = rate += "/min";
}

void IncomeRateText::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("incomeText", incomeText);
  fields("windowSeconds", windowSeconds);
}
