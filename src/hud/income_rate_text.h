#pragma once
// The income per minute shown under the money: what the money points paid over the last
// `windowSeconds` of game time, as a rate per minute ("+1.2K/min"). The HUD controller tells it
// every payment; purchases are no income. The text changes once a second of game time.

#include <array>
#include <string>

#include "platform/engine/component.h"
#include "platform/ui/ui.h"

class IncomeRateText : public Pelmora::Platform::Component {
 public:
  Pelmora::Platform::Ref<Pelmora::Platform::Text> incomeText;  // shows the rate; designer-set
  float windowSeconds = 30;                                    // game seconds the rate is measured over, 1 to 60; 30

  // A payment of `amount` now.
  void AddIncome(double amount);
  // Money per minute: the payments of the window (or of the time since the start, when
  // shorter) over its length; 0 in the first second.
  double PerMinute() const;

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void ShowRate();

  std::array<double, 60> _seconds{};  // paid in each whole second gone, a ring
  size_t _next = 0;                   // the ring's slot for the next whole second
  size_t _filled = 0;                 // whole seconds in the ring
  double _current = 0;                // paid in the second going on
  float _inSecond = 0;                // game seconds of it gone
};
