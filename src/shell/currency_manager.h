#pragma once
// CurrencyManager: the saved wallet of whole coins (the soft currency, beside the game's money),
// under the key "Currency". The default game places no wallet: the HUD keeps its money as plain
// text under the same key, and a wallet that finds that text fails as a saved value that cannot
// be read does (a clear error, the stored text left untouched).

#include <cstdint>
#include <functional>
#include <optional>

#include "core/savable_value.h"
#include "core/singleton.h"

namespace Pelmora::Managers {

class CurrencyManager : public HCPelmoraCore::PersistentSingleton<CurrencyManager> {
 public:
  // Told the wallet's value when the manager starts and after every change; any code may set or
  // call it. Cleared with the engine.
  static inline std::function<void(uint32_t)> MoneyChangedEvent;

  // Whether the wallet holds at least `amount` coins; false when the wallet could not be read.
  bool IsEnoughCurrency(uint32_t amount) const;
  // Adds `amount`, saturating at the largest uint (4294967295) instead of wrapping around.
  // Always assigns, so the store is written and MoneyChangedEvent called even for 0.
  void AddCurrency(uint32_t amount);
  // Takes `amount`, or empties the wallet when it holds less. Always assigns.
  void SpendCurrency(uint32_t amount);
  // The coins in the wallet; 0 when it could not be read.
  uint32_t Currency() const;

 protected:
  // Registers (or destroys a duplicate), then reads the wallet. Throws std::invalid_argument
  // naming the key when the stored text is not a saved uint; the wallet then stays unread.
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void InvokeAction();

  std::optional<HCPelmoraCore::SavableValue<uint32_t>> _currency;  // key "Currency", default 0
  Platform::Subscription _changed;  // InvokeAction on the wallet's OnChanged while enabled
};

}  // namespace Pelmora::Managers
