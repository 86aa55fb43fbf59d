#pragma once
// Shows the player's money. The money itself lives in the wallet (Progress::wallet()); the
// counter follows every assignment of it: updates the text and raises OnMoneyAmountChanged,
// also when the value is unchanged.

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/ui.h"

class MoneyCounter : public Pelmora::Platform::Component {
 public:
  // Raised after every assignment of the money; the HUD controller refreshes its buttons.
  Pelmora::Platform::Event<> OnMoneyAmountChanged;
  // Shows the money, floored short format; designer-set.
  Pelmora::Platform::Ref<Pelmora::Platform::Text> moneyText;

  // The wallet's money.
  double Money() const;
  // Assigns the wallet's money, which the counter then shows.
  void setMoney(double value);

  void SetMoney(double money) { setMoney(money); }
  void AddMoney(double money) { setMoney(Money() + money); }
  // Subtracts without a test.
  void ConsumeMoney(double money) { setMoney(Money() - money); }
  bool IsMoneyEnought(double money) const { return money <= Money(); }

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  // Starts following the wallet.
  void Awake() override;

 private:
  // The wallet's listener: the text, then OnMoneyAmountChanged.
  void Show();
  Pelmora::Platform::Subscription _walletChanged;
};
