/*
 * Purchases, payments and loads all assign the money through SetMoney, so each one notifies the
 * listeners; writing it to the store is a separate step.
 */
#include "economy/wallet.h"

#include "core/constants.h"
#include "core/money_text.h"
#include "platform/prefs/prefs_store.h"

using Pelmora::Platform::PrefsStore;

void Wallet::SetMoney(double money) {
  _money = money;
  OnChanged.Raise();
}

bool Wallet::TrySpend(double price) {
  if (!CanAfford(price)) return false;
  SetMoney(_money - price);
  return true;
}

void Wallet::Load(double fallback, bool readSave) {
  double money = fallback;
  if (readSave) {
    std::string saved =
        PrefsStore::GetString(Pelmora::Constants::CURRENCY, Pelmora::HCPelmoraCore::MoneyToText(fallback));
    // Text that does not parse leaves the fallback in place, and listeners are still told once.
    if (auto parsed = Pelmora::HCPelmoraCore::MoneyFromText(saved)) money = *parsed;
  }
  SetMoney(money);
}

void Wallet::Write() const {
  PrefsStore::SetString(Pelmora::Constants::CURRENCY, Pelmora::HCPelmoraCore::MoneyToText(_money));
}
