/*
 * Ties the wallet, the purchase commands and the four buttons into one refresh cycle. At the start
 * it subscribes to merges and clicks, loads the money, then listens for payments and counter
 * changes and paints the buttons once. A payment goes to the wallet, and each change the counter
 * reports rewrites the buttons from the current levels, prices and money. A click runs a command
 * built from the current references; a completed merge purchase starts an announcement, and the
 * merge itself follows after a wait.
 */
#include "hud/ui_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/constants.h"
#include "core/money_text.h"
#include "core/number_notation.h"
#include "economy/progress.h"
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
  // Levels are stored from 0 and shown from 1: a stored 0 reads "1", a stored 4 reads "5".
  button.SetLevelText(std::to_string(level + 1));
  button.SetCostText(price);
}

// The income and arena buttons: maxed, else active exactly when the price is affordable.
void CheckLevelButton(LevelUpgradeButton& button, bool maxed, double price, double money) {
  // Maxed is tested first, so the price has no say at the top level. A price equal to the money is
  // affordable: 50 with 50 activates the button, 50 with 49.5 does not.
  if (maxed) {
    button.SetMaxedState();
  } else if (price <= money) {
    button.ActivateButton();
  } else {
    button.DeactivateButton();
  }
}

}  // namespace

std::string UIManager::MoneyToText(double money) { return Pelmora::HCPelmoraCore::MoneyToText(money); }

std::optional<double> UIManager::MoneyFromText(const std::string& text) {
  return Pelmora::HCPelmoraCore::MoneyFromText(text);
}

// The returned reference points into this object: a later call with another price rewrites the
// text behind it, so copy the text to keep it.
const std::string& UIManager::PriceText::Of(double price) {
  const NumberFormat& format = Culture::Current();
  // The same bits: -0 and 0, or two NaNs, are told apart as the formatter would be asked.
  if (_valid && std::memcmp(&price, &_price, sizeof price) == 0 &&
      format.decimalSeparator == _format.decimalSeparator && format.negativeSign == _format.negativeSign) {
    return _text;
  }
  // The key is stored after the text is made: if formatting throws, the old price and the old text
  // still belong together.
  _text = MoneyText::Format(price, 1, 1, false);
  _price = price;
  _format = format;
  // Without this flag a first price of 0 could match the initial _price and return a text that was
  // never written.
  _valid = true;
  return _text;
}

double UIManager::Money() const { return Progress::wallet().Money(); }

PurchaseScene UIManager::Scene() const {
  return {gameBalanceManager.Get(), &pathesData, mergeController.Get(), cameraMover.Get()};
}

// The money is loaded before payments are listened to, so a payment adds to the loaded amount and
// is not overwritten by it. The last call paints the buttons without waiting for a first change of
// money.
void UIManager::Start() {
  if (mergeController) {
    _mergeCalculated = mergeController->OnMergeCalculated.Add<&UIManager::CheckMergeTrucksButtonState>(this);
    // The tile leaves "Merging..." as the merge ends, not at the next change of money.
    _mergeEnded = mergeController->OnMergeEnded.Add(
        [this] { CheckMergeTrucksButtonState(mergeController && mergeController->IsCalculated()); }, this);
  }
  if (addTrackButton) _addTrackClicked = addTrackButton->SubscribeOnClick<&UIManager::OnAddTrackButtonClicked>(this);
  if (arenaButton) _arenaClicked = arenaButton->SubscribeOnClick<&UIManager::OnArenaButtonClicked>(this);
  if (incomeButton) _incomeClicked = incomeButton->SubscribeOnClick<&UIManager::OnIncomeButtonClicked>(this);
  if (mergeButton) _mergeClicked = mergeButton->SubscribeOnClick<&UIManager::OnMergeButtonClicked>(this);
  LoadData();
  _paid = AddMoneyPoint::OnPaid().Add([this](const MoneyPayment& payment) { AddMoney(payment.amount); }, this);
  if (moneyCounter) _moneyChanged = moneyCounter->OnMoneyAmountChanged.Add<&UIManager::InitialiseButtons>(this);
  InitialiseButtons();
}

void UIManager::AddMoney(double amount) {
  if (incomeRate) incomeRate->AddIncome(amount);
  Progress::Earn(amount);
}

bool UIManager::ConsumeMoney(double amount) { return Progress::Charge(amount); }

void UIManager::LoadData() { Progress::wallet().Load(startMoneyAmount, enableSave); }

void UIManager::SaveData() { Progress::SaveMoney(); }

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

// Room decides first, then money. A refusal other than NoRoom falls through to the price
// comparison; with NoRoom the button is off however much money there is.
void UIManager::CheckAddTruckButtonState() {
  if (!addTrackButton || !gameBalanceManager) return;
  // Room as the purchase sees it (a merge under way keeps a place for its dragon).
  if (AddDragonCommand(Scene()).Query().refusal != Refusal::NoRoom) {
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

// A running merge overrides `active`: the button then shows the merging state and stays off even
// if a merge is calculated. The cost is written here too, so InitialiseButtons needs no separate
// text step for this button.
void UIManager::CheckMergeTrucksButtonState(bool active) {
  if (!mergeButton) return;
  const bool merging = mergeController && mergeController->IsMerging;
  mergeButton->SetMerging(merging);
  if (!active || merging) {
    mergeButton->DeactivateButton();
    return;
  }
  mergeButton->SetActive(true);
  // The button names the tier whose three dragons it merges.
  if (mergeController) mergeButton->SetTier(mergeController->CurrentMergeLevel());
  double price = 0;
  if (TryGetCurrentMergeCost(price)) {
    mergeButton->SetCostText(_mergePrice.Of(price));
    mergeButton->SetInteractable(price <= Money());
  }
}

// The cost is zeroed before the checks, so a false result leaves 0 and not the caller's old value.
// The tier comes from the same kind of command the click runs, so the price shown matches the tier
// that would be merged.
bool UIManager::TryGetCurrentMergeCost(double& mergeCost) const {
  mergeCost = 0;
  Tiers tier = Tiers::Tier1;
  if (!gameBalanceManager || !MergeCommand(Scene()).Tier(tier)) return false;
  mergeCost = gameBalanceManager->MergeCost(tier);
  return true;
}

bool UIManager::TryGetCurrentMergeTier(Tiers& mergeTier) const { return MergeCommand(Scene()).Tier(mergeTier); }

// The button's own check and text methods come in as member pointers, which lets three purchases
// share one path. The refresh does not rely on a counter event, which a refused purchase may not
// cause.
template <class Command>
void UIManager::Sell(void (UIManager::*check)(), void (UIManager::*initText)()) {
  if (!gameBalanceManager) return;
  Execute(Command(Scene()));
  // Refused or not, the button is checked again and its texts written.
  (this->*check)();
  (this->*initText)();
}

void UIManager::OnAddTrackButtonClicked() {
  Sell<AddDragonCommand>(&UIManager::CheckAddTruckButtonState, &UIManager::AddTrackButtonInitText);
}

void UIManager::OnArenaButtonClicked() {
  Sell<ArenaCommand>(&UIManager::CheckArenaButtonState, &UIManager::ArenaButtonInitText);
}

void UIManager::OnIncomeButtonClicked() {
  Sell<IncomeCommand>(&UIManager::CheckIncomeButtonState, &UIManager::IncomeButtonInitText);
}

void UIManager::OnMergeButtonClicked() {
  MergeCommand merge(Scene());
  Tiers tier = Tiers::Tier1;
  // Read before Execute, so the announcement names the tier chosen before the purchase acts. The
  // result needs no test: the tier is used only when the purchase is done.
  merge.Tier(tier);
  if (Execute(merge).done) Merge(2400, tier);
}

void UIManager::ChangeTruckPath() {
  // The leading :: picks the free function; without it the name would find this member, which
  // takes no arguments.
  if (gameBalanceManager) ::ChangeTruckPath(pathesData, gameBalanceManager->ArenaLevel());
}

// Announces the tier that results, one above the tier merged: Tier2 shows tier03Truck and "Level
// 3", in the colour of Tier2. A tier outside Tier1 to Tier4 leaves picture and text as they were,
// but the colours, the animation and the merge still follow.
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
    // Also hides what an earlier merge left showing. If the wanted picture is not set, `shown` is
    // null and the ones that are set are all hidden.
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
  // Tested after the wait, because the controller may go while the announcement plays.
  if (mergeController) mergeController->Merge();
}

// Only the public, settable members are declared; subscriptions and price caches are built at run
// time.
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
  fields("incomeRate", incomeRate);
}
