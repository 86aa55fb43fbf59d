#include "hud/ui_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "analytics/custom_analytics.h"
#include "core/number_notation.h"
#include "core/constants.h"
#include "platform/engine/game_object.h"
#include "platform/prefs/prefs_store.h"
#include "platform/text/culture.h"

using namespace Pelmora::Platform;
using Pelmora::HCPelmoraCore::MoneyText;
namespace Constants = Pelmora::Constants;

namespace {
// "level " and the level counted from 1, and the price of the next one.
template <class B>
void InitText(B& button, int32_t level, const std::string& price) {
  button.SetLevelText(std::to_string(level + 1));
  button.SetCostText(price);
}

// The income and arena buttons: maxed, else active exactly when the price is affordable.
void CheckLevelButton(LevelUpgradeButton& button, bool maxed, double price, double money) {
  if (maxed) {
    button.SetMaxedState();
  } else if (price <= money) {
    button.ActivateButton();
  } else {
    button.DeactivateButton();
  }
}

std::optional<double> ParseInvariant(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  if (from.empty() || from == to) return;
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}
}  // namespace

std::string UIManager::MoneyToText(double money) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, money);
  (void)ec;  // 64 characters hold any double
  return std::string(buf, end);
}

std::optional<double> UIManager::MoneyFromText(const std::string& text) {
  if (auto v = ParseInvariant(text)) return v;
  const NumberFormat& culture = Culture::Current();
  if (culture.decimalSeparator == "." && culture.negativeSign == "-") return std::nullopt;
  // Older saves were written in the device's culture.
  std::string local = text;
  ReplaceAll(local, culture.negativeSign, "-");
  ReplaceAll(local, culture.decimalSeparator, ".");
  return ParseInvariant(local);
}

const std::string& UIManager::PriceText::Of(double price) {
  const NumberFormat& format = Culture::Current();
  // The same bits: -0 and 0, or two NaNs, are told apart as the formatter would be asked.
  if (_valid && std::memcmp(&price, &_price, sizeof price) == 0 && format.decimalSeparator == _format.decimalSeparator &&
      format.negativeSign == _format.negativeSign) {
    return _text;
  }
  _text = MoneyText::Format(price, 1, 1, false);
  _price = price;
  _format = format;
  _valid = true;
  return _text;
}

PathesData* UIManager::CurrentPathes() const {
  return gameBalanceManager ? PathesOfArena(pathesData, gameBalanceManager->ArenaLevel()) : nullptr;
}

double UIManager::Money() const { return moneyCounter ? moneyCounter->Money() : 0; }

void UIManager::Start() {
  if (mergeController) {
    _mergeCalculated = mergeController->OnMergeCalculated.Add<&UIManager::CheckMergeTrucksButtonState>(this);
  }
  if (addTrackButton) _addTrackClicked = addTrackButton->SubscribeOnClick<&UIManager::OnAddTrackButtonClicked>(this);
  if (arenaButton) _arenaClicked = arenaButton->SubscribeOnClick<&UIManager::OnArenaButtonClicked>(this);
  if (incomeButton) _incomeClicked = incomeButton->SubscribeOnClick<&UIManager::OnIncomeButtonClicked>(this);
  if (mergeButton) _mergeClicked = mergeButton->SubscribeOnClick<&UIManager::OnMergeButtonClicked>(this);
  LoadData();
  if (moneyCounter) _moneyChanged = moneyCounter->OnMoneyAmountChanged.Add<&UIManager::InitialiseButtons>(this);
  InitialiseButtons();
}

void UIManager::AddMoney(double amount) {
  if (moneyCounter) moneyCounter->setMoney(moneyCounter->Money() + amount);
  SaveData();
}

bool UIManager::ConsumeMoney(double amount) {
  bool paid = false;
  if (moneyCounter && amount <= moneyCounter->Money()) {
    moneyCounter->setMoney(moneyCounter->Money() - amount);
    paid = true;
  }
  SaveData();
  return paid;
}

void UIManager::LoadData() {
  double money = startMoneyAmount;
  if (enableSave) {
    std::string saved = PrefsStore::GetString(Constants::CURRENCY, MoneyToText(startMoneyAmount));
    if (auto parsed = MoneyFromText(saved)) money = *parsed;
  }
  if (moneyCounter) moneyCounter->setMoney(money);
}

void UIManager::SaveData() {
  PrefsStore::SetString(Constants::CURRENCY, MoneyToText(Money()));
  PrefsStore::Save();
}

void UIManager::InitialiseButtons() {
  AddTrackButtonInitText();
  ArenaButtonInitText();
  IncomeButtonInitText();
  CheckMergeTrucksButtonState(mergeController && mergeController->IsCalculated());
  CheckAddTruckButtonState();
  CheckArenaButtonState();
  CheckIncomeButtonState();
}

void UIManager::AddTrackButtonInitText() {
  if (addTrackButton && gameBalanceManager) {
    InitText(*addTrackButton, gameBalanceManager->TruckSpawnedLevel(),
             _addTrackPrice.Of(gameBalanceManager->GetTruckSpawnGradeCost()));
  }
}

void UIManager::ArenaButtonInitText() {
  if (arenaButton && gameBalanceManager) {
    InitText(*arenaButton, gameBalanceManager->ArenaLevel(), _arenaPrice.Of(gameBalanceManager->ArenaGradeCost()));
  }
}

void UIManager::IncomeButtonInitText() {
  if (incomeButton && gameBalanceManager) {
    InitText(*incomeButton, gameBalanceManager->IncomeLevel(), _incomePrice.Of(gameBalanceManager->IncomeGradeCost()));
  }
}

void UIManager::CheckAddTruckButtonState() {
  if (!addTrackButton || !gameBalanceManager) return;
  PathesData* set = CurrentPathes();
  if (set && set->IsAnyPathEvailable()) {
    if (gameBalanceManager->GetTruckSpawnGradeCost() <= Money()) {
      addTrackButton->ActivateButton();
    } else {
      addTrackButton->DeactivateButton();
    }
    return;
  }
  addTrackButton->DeactivateButton();
  addTrackButton->SetActiveBecauseOfArena(false);
}

void UIManager::CheckArenaButtonState() {
  if (arenaButton && gameBalanceManager) {
    CheckLevelButton(*arenaButton, gameBalanceManager->IsArenaMaxed(), gameBalanceManager->ArenaGradeCost(), Money());
  }
}

void UIManager::CheckIncomeButtonState() {
  if (incomeButton && gameBalanceManager) {
    CheckLevelButton(*incomeButton, gameBalanceManager->IsIncomeMaxed(), gameBalanceManager->IncomeGradeCost(),
                     Money());
  }
}

void UIManager::CheckMergeTrucksButtonState(bool active) {
  if (!mergeButton) return;
  if (!active || (mergeController && mergeController->IsMerging)) {
    mergeButton->DeactivateButton();
    return;
  }
  mergeButton->SetActive(true);
  double price = 0;
  if (TryGetCurrentMergeCost(price)) {
    mergeButton->SetCostText(_mergePrice.Of(price));
    mergeButton->SetInteractable(price <= Money());
  }
}

bool UIManager::TryGetCurrentMergeCost(double& mergeCost) const {
  mergeCost = 0;
  if (!mergeController || !gameBalanceManager) return false;
  switch (mergeController->CurrentMergeLevel()) {
    case 1: mergeCost = gameBalanceManager->Tier01MergeCost(); return true;
    case 2: mergeCost = gameBalanceManager->Tier02MergeCost(); return true;
    case 3: mergeCost = gameBalanceManager->Tier03MergeCost(); return true;
    case 4: mergeCost = gameBalanceManager->Tier04MergeCost(); return true;
    default: return false;
  }
}

bool UIManager::TryGetCurrentMergeTier(Tiers& mergeTier) const {
  mergeTier = Tiers::Tier1;
  if (!mergeController) return false;
  switch (mergeController->CurrentMergeLevel()) {
    case 1: mergeTier = Tiers::Tier1; return true;
    case 2: mergeTier = Tiers::Tier2; return true;
    case 3: mergeTier = Tiers::Tier3; return true;
    case 4: mergeTier = Tiers::Tier4; return true;
    default: return false;
  }
}

void UIManager::OnAddTrackButtonClicked() {
  if (!gameBalanceManager) return;
  if (gameBalanceManager->GetTruckSpawnGradeCost() <= Money()) {
    ConsumeMoney(gameBalanceManager->GetTruckSpawnGradeCost());
    gameBalanceManager->LevelUpTruckSpawn();
  }
  CheckAddTruckButtonState();
  AddTrackButtonInitText();
}

void UIManager::OnArenaButtonClicked() {
  if (!gameBalanceManager) return;
  if (gameBalanceManager->ArenaGradeCost() <= Money()) {
    ConsumeMoney(gameBalanceManager->ArenaGradeCost());
    gameBalanceManager->LevelUpArena();
    ChangeTruckPath();
    if (cameraMover) cameraMover->MoveToNextPoint(gameBalanceManager->ArenaLevel());
    // A scene without the analytics component reports nothing.
    if (Ads::CustomAnalytics* analytics = Ads::CustomAnalytics::Analytics()) {
      analytics->ChangeVillageTo(gameBalanceManager->ArenaLevel());
    }
  }
  CheckArenaButtonState();
  ArenaButtonInitText();
}

void UIManager::OnIncomeButtonClicked() {
  if (!gameBalanceManager) return;
  if (gameBalanceManager->IncomeGradeCost() <= Money()) {
    ConsumeMoney(gameBalanceManager->IncomeGradeCost());
    gameBalanceManager->LevelUpIncome();
  }
  CheckIncomeButtonState();
  IncomeButtonInitText();
}

void UIManager::OnMergeButtonClicked() {
  if (!mergeController || !gameBalanceManager || mergeController->IsMerging) return;
  double price = 0;
  if (!TryGetCurrentMergeCost(price) || price > Money()) return;
  mergeController->IsMerging = true;
  ConsumeMoney(price);
  Tiers tier = Tiers::Tier1;
  if (TryGetCurrentMergeTier(tier)) gameBalanceManager->LevelUpMergeTier(tier);
  Merge(2400, tier);
}

void UIManager::ChangeTruckPath() {
  if (!gameBalanceManager) return;
  int32_t level = gameBalanceManager->ArenaLevel();
  PathesData* next = PathesOfArena(pathesData, level);
  PathesData* previous = PathesOfArena(pathesData, level - 1);
  if (!next || !previous || next->TrackPathes().empty()) return;
  const auto& to = next->TrackPathes();
  const auto& from = previous->TrackPathes();
  for (size_t i = 0; i < from.size(); ++i) {
    TrackPath* old = from[i].Get();
    TrackPath* target = to[std::min(i, to.size() - 1)].Get();
    if (!old || !target) continue;
    while (!old->Trucks().empty()) {
      Pelmora::Truck::Truck* unit = old->Trucks().front().Get();
      old->RemoveTrack(unit);
      target->AddTrack(unit, 0, false);
    }
  }
}

Task UIManager::Merge(int32_t delay, Tiers tier) {
  const char* level = nullptr;
  GameObject* shown = nullptr;
  switch (tier) {
    case Tiers::Tier1: shown = tier02Truck.Get(), level = "Level 2"; break;
    case Tiers::Tier2: shown = tier03Truck.Get(), level = "Level 3"; break;
    case Tiers::Tier3: shown = tier04Truck.Get(), level = "Level 4"; break;
    case Tiers::Tier4: shown = tier05Truck.Get(), level = "Level 5"; break;
    default: break;
  }
  if (level) {
    for (GameObject* picture : {tier02Truck.Get(), tier03Truck.Get(), tier04Truck.Get(), tier05Truck.Get()}) {
      if (picture) picture->SetActive(picture == shown);
    }
    if (leveltext) leveltext->text = level;
  }
  if (gameBalanceManager) {
    Color color = gameBalanceManager->GetMergeColorByTier(tier);
    if (mergeTextEffect) mergeTextEffect->color = color;
    if (leveltext) leveltext->color = color;
    if (glowImage) glowImage->color = color;
  }
  if (mergeTextEffectAnimator) mergeTextEffectAnimator->Play("MergeTextAnimation");
  // Ends here, merging nothing, when the HUD goes with its scene during the wait.
  co_await Delay(delay, DelayType::Scaled, destroyCancellationToken());
  if (mergeController) mergeController->Merge();
}

void UIManager::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("gameBalanceManager", gameBalanceManager);
  fields("pathesData", pathesData);
  fields("startMoneyAmount", startMoneyAmount);
  fields("enableSave", enableSave);
  fields("mergeController", mergeController);
  fields("cameraMover", cameraMover);
  fields("addTrackButton", addTrackButton);
  fields("arenaButton", arenaButton);
  fields("incomeButton", incomeButton);
  fields("mergeButton", mergeButton);
  fields("mergeTextEffectAnimator", mergeTextEffectAnimator);
  fields("mergeTextEffect", mergeTextEffect);
  fields("glowImage", glowImage);
  fields("tier02Truck", tier02Truck);
  fields("tier03Truck", tier03Truck);
  fields("tier04Truck", tier04Truck);
  fields("tier05Truck", tier05Truck);
  fields("leveltext", leveltext);
  fields("moneyCounter", moneyCounter);
}
