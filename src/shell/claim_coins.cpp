/*
 * Fills the claim panel's two texts once at start and turns each button press into a burst of
 * coins. A press runs Claim, which wraps the panel in a ClaimCoinsCommand; the command's Query
 * checks the references and its Apply calls back into AnimateCoins. Awake has to run before Start,
 * which reads the saved total without testing that it exists.
 */
#include "shell/claim_coins.h"

#include <cmath>
#include <string>

#include "platform/engine/instantiate.h"
#include "platform/math/quaternion.h"
#include "platform/random/random.h"

namespace Pelmora::UI {

using Platform::Vector2;
using Platform::Vector3;

namespace {
// A point drawn uniformly from inside the unit disc.
Vector2 InsideUnitCircle() {
  // The square root keeps the density even, since area grows with the radius squared: a draw of
  // 0.25 gives radius 0.5, and that inner disc holds a quarter of the area.
  const float radius = std::sqrt(Platform::Random::value());
  const float angle = Platform::Random::value() * 2.0f * Platform::Mathf::PI;
  return {radius * std::cos(angle), radius * std::sin(angle)};
}
}  // namespace

void ClaimCoins::Awake() { _totalCoins.emplace("Total Coins", 0); }

void ClaimCoins::Start() {
  // Both texts are written only here; a later SetCoinsForLevel does not refresh its text.
  if (totalCoinsText) totalCoinsText->text = std::to_string(_totalCoins->Value());
  if (coinsForLevelText) coinsForLevelText->text = std::to_string(_coinsForLevel);
  if (nextButton) _click = nextButton->onClick.Add<&ClaimCoins::Claim>(this);
}

void ClaimCoins::Claim() { Execute(ClaimCoinsCommand(*this)); }

CommandQuery ClaimCoinsCommand::Query() const {
  const bool ready = _panel.coinsPrefab && _panel.coinsSpawnPosition && _panel.coinsDestination;
  return {ready ? Refusal::None : Refusal::Missing, 0};
}

void ClaimCoins::AnimateCoins() {
  // Repeats Query's test because this method is public and can be called without the command.
  if (!coinsPrefab || !coinsSpawnPosition || !coinsDestination) return;
  for (int32_t i = 0; i < coinsSpawnAmount; ++i) {
    const Vector3 spawn = coinsSpawnPosition->transform()->position();
    UICoin* coin = Platform::Instantiate(coinsPrefab.Get(), spawn, Platform::Quaternion::identity(), transform());
    // Stops are added in flight order, scatter point first. With spawn (100, 50), radius 20 and a
    // drawn point (0.5, 0), the coin heads for (110, 50) before the destination.
    coin->AddDestination(Vector2{spawn.x, spawn.y} + InsideUnitCircle() * coinsCircleRadius);
    const Vector3 destination = coinsDestination->transform()->position();
    coin->AddDestination({destination.x, destination.y});
    coin->SetShouldAnimate(true);
  }
}

void ClaimCoins::DeclareFields(Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("nextButton", nextButton);
  fields("coinsSpawnPosition", coinsSpawnPosition);
  fields("coinsDestination", coinsDestination);
  fields("coinsPrefab", coinsPrefab);
  fields("coinsSpawnAmount", coinsSpawnAmount);
  fields("coinsCircleRadius", coinsCircleRadius);
  fields("coinsForLevelText", coinsForLevelText);
  fields("totalCoinsText", totalCoinsText);
}

}  // namespace Pelmora::UI
