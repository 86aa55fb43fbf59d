/*
 * Keeps the saved wallet and forwards each change of it to the one static MoneyChangedEvent.
 * AddCurrency and SpendCurrency only assign the saved value; its OnChanged then reaches
 * InvokeAction while the manager is enabled. The wallet is absent until Awake has read it, so the
 * other methods test for it first.
 */
#include "shell/currency_manager.h"

#include <limits>

#include "core/constants.h"
#include "platform/engine/engine.h"

namespace Pelmora::Managers {

namespace {
// The event is static and outlives any manager, so an engine reset has to clear the callback.
const bool kResetHooked = Platform::Engine::AddResetHook([] { CurrencyManager::MoneyChangedEvent = nullptr; });
}  // namespace

void CurrencyManager::Awake() {
  (void)kResetHooked;
  PersistentSingleton<CurrencyManager>::Awake();
  _currency.emplace(Constants::CURRENCY, 0u);
}

void CurrencyManager::OnEnable() {
  if (_currency) _changed = _currency->OnChanged.Add<&CurrencyManager::InvokeAction>(this);
}

void CurrencyManager::OnDisable() { _changed.Reset(); }

// Announces the starting value, which no change would report.
void CurrencyManager::Start() { InvokeAction(); }

uint32_t CurrencyManager::Currency() const { return _currency ? _currency->Value() : 0; }

bool CurrencyManager::IsEnoughCurrency(uint32_t amount) const { return _currency && _currency->Value() >= amount; }

void CurrencyManager::AddCurrency(uint32_t amount) {
  if (!_currency) return;
  const uint32_t wallet = _currency->Value();
  // Comparing with the room left avoids wrapping: a wallet of 4294967290 has room for 5, so adding
  // 10 gives 4294967295.
  const uint32_t room = std::numeric_limits<uint32_t>::max() - wallet;
  _currency->SetValue(amount > room ? std::numeric_limits<uint32_t>::max() : wallet + amount);
}

void CurrencyManager::SpendCurrency(uint32_t amount) {
  if (!_currency) return;
  const uint32_t wallet = _currency->Value();
  _currency->SetValue(wallet < amount ? 0 : wallet - amount);
}

void CurrencyManager::InvokeAction() {
  // Calling an empty std::function would throw, so having no listener is tested first.
  if (MoneyChangedEvent && _currency) MoneyChangedEvent(_currency->Value());
}

}  // namespace Pelmora::Managers
