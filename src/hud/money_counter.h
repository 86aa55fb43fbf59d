#pragma once
// The player's money, shown in the HUD. Every assignment updates the text and raises
// OnMoneyAmountChanged, also when the value is unchanged.

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/ui.h"

class MoneyCounter : public Pelmora::Platform::Component {
 public:
  // Raised after every assignment of the money; the HUD controller refreshes its buttons.
  Pelmora::Platform::Event<> OnMoneyAmountChanged;
  // Shows the money, floored short format; designer-set.
  Pelmora::Platform::Ref<Pelmora::Platform::Text> moneyText;

  // The money; 0.
  double Money() const { return _money; }
  // Stores the value, shows it, raises OnMoneyAmountChanged.
  void setMoney(double value);

  void SetMoney(double money) { setMoney(money); }
  void AddMoney(double money) { setMoney(_money + money); }
  // Subtracts without a test.
  void ConsumeMoney(double money) { setMoney(_money - money); }
  bool IsMoneyEnought(double money) const { return money <= _money; }

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 private:
  double _money = 0;
};
