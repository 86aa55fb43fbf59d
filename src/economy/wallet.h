#pragma once
// The player's money. It lives here, in the economy, and nowhere else: the HUD's money counter
// only shows it, the money points pay into it, the purchases spend from it. Saved under
// "Currency" as the shortest text with "." that reads back to the same number.

#include "platform/engine/event.h"

class Wallet {
 public:
  // Raised after every assignment of the money, also when the value is unchanged.
  Pelmora::Platform::Event<> OnChanged;

  // The money; 0.
  double Money() const { return _money; }
  // Assigns the money, then raises OnChanged.
  void SetMoney(double money);
  // SetMoney(Money() + amount).
  void AddMoney(double amount) { SetMoney(_money + amount); }
  // Whether `price` <= the money: money equal to a price is enough.
  bool CanAfford(double price) const { return price <= _money; }
  // Takes `price` when it is affordable and answers true; otherwise changes nothing.
  bool TrySpend(double price);

  // The money of the save: the text under "Currency" when `readSave` and it reads, otherwise
  // `fallback`. Assigns it (raising OnChanged).
  void Load(double fallback, bool readSave);
  // Writes the money under "Currency"; Progress::Commit makes it durable.
  void Write() const;

 private:
  double _money = 0;
};
