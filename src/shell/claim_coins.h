#pragma once
// ClaimCoins: the claim panel. It shows the coins earned for the level and the saved coin total,
// and each press of its button lets a burst of coins fly from the spawn point through a random
// scatter point to the destination. It only animates: neither the total nor the wallet changes.

#include <cstdint>
#include <optional>

#include "core/savable_value.h"
#include "game/command.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/ui.h"
#include "shell/ui_coin.h"

namespace Pelmora::UI {

class ClaimCoins : public Platform::Component {
 public:
  Platform::Ref<Platform::Button> nextButton;                 // designer-set: the claim button
  Platform::Ref<Platform::RectTransform> coinsSpawnPosition;  // designer-set: where coins appear
  Platform::Ref<Platform::RectTransform> coinsDestination;    // designer-set: where coins fly to
  Platform::Ref<UICoin> coinsPrefab;                          // designer-set: the coin template
  int32_t coinsSpawnAmount = 0;                               // coins per claim; 0
  float coinsCircleRadius = 0;                                // radius of the scatter disc, UI units; 0
  Platform::Ref<Platform::Text> coinsForLevelText;            // designer-set: shows the coins for the level
  Platform::Ref<Platform::Text> totalCoinsText;               // designer-set: shows the saved total

  // The coins earned for the level, shown when started; 0.
  int32_t CoinsForLevel() const { return _coinsForLevel; }
  void SetCoinsForLevel(int32_t value) { _coinsForLevel = value; }

  // Sends coinsSpawnAmount coins on their way, one after another.
  void AnimateCoins();
  // The claim button's listener: the claim as a command (ClaimCoinsCommand).
  void Claim();

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // Makes the saved total (key "Total Coins", default 0).
  void Awake() override;
  // Writes both texts and listens to the button.
  void Start() override;

 private:
  Platform::Subscription _click;  // on nextButton
  std::optional<HCPelmoraCore::SavableValue<int32_t>> _totalCoins;
  int32_t _coinsForLevel = 0;
};

// The player's coin claim as a command: the burst of coins. Refused (Missing) without a coin
// template, spawn point or destination. It changes no saved total and no wallet.
class ClaimCoinsCommand {
 public:
  explicit ClaimCoinsCommand(ClaimCoins& panel) : _panel(panel) {}
  CommandQuery Query() const;
  void Apply(const CommandQuery&) { _panel.AnimateCoins(); }

 private:
  ClaimCoins& _panel;
};

}  // namespace Pelmora::UI
