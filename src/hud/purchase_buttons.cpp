/*
 * Switches the purchase buttons between their states by showing or hiding parts, setting whether
 * they can be pressed and recording the result in _state. The order of calls matters, because the
 * methods build on each other: activating or deactivating the add button also brings its normal
 * content back, so blocking has to come after it. Maxed and NoPair are kept when affordability
 * changes; the merge button leaves NoPair only through SetActive.
 */
#include "hud/purchase_buttons.h"

#include "core/constants.h"
#include "platform/engine/game_object.h"

using namespace Pelmora::Platform;

void AddTrackButton::ActivateButton() {
  Show(upgradeArrow.Get(), true);
  if (button) button->interactable = true;
  ShowAffordable(true);
  // Lifts a block as well, so a caller need not unblock the button first.
  SetActiveBecauseOfArena(true);
  _state = PurchaseButtonState::Active;
}

void AddTrackButton::DeactivateButton() {
  Show(upgradeArrow.Get(), false);
  if (button) button->interactable = false;
  ShowAffordable(false);
  SetActiveBecauseOfArena(true);
  _state = PurchaseButtonState::Inactive;
}

void AddTrackButton::SetLevelText(const std::string& text) {
  if (levelText) levelText->text = "level " + text;
}

void AddTrackButton::SetActiveBecauseOfArena(bool active) {
  Show({moneyIcon.Get(), costText.Get(), nameText.Get(), levelText.Get(), mainIcon.Get()}, active);
  Show({cannotbeActiveBecauseOfArenaText.Get(), cannotbeInactiveBecauseOfArenaArrowIcon.Get()}, !active);
  if (!active) {
    _state = PurchaseButtonState::Blocked;
  } else if (_state == PurchaseButtonState::Blocked) {
    // The blocked state does not remember what came before it, so the state is derived from the
    // button: interactable gives Active, not interactable or no button gives Inactive. States
    // other than Blocked stay as they are.
    _state = button && button->interactable ? PurchaseButtonState::Active : PurchaseButtonState::Inactive;
  }
}

void AddTrackButton::SetCannotBeActiveBecauseOfArenaNotUpgradedEnought() {
  // This order is needed: DeactivateButton shows the purchase's content, which the next call hides
  // again in favour of the blocked message.
  DeactivateButton();
  SetActiveBecauseOfArena(false);
}

void AddTrackButton::DeclareFields(FieldVisitor& fields) {
  BaseCoreButton::DeclareFields(fields);
  fields("levelText", levelText);
  fields("cannotbeActiveBecauseOfArenaText", cannotbeActiveBecauseOfArenaText);
  fields("cannotbeInactiveBecauseOfArenaArrowIcon", cannotbeInactiveBecauseOfArenaArrowIcon);
}

void LevelUpgradeButton::ActivateButton() {
  Show(upgradeArrow.Get(), true);
  if (button) button->interactable = true;
  ShowAffordable(true);
  if (_state != PurchaseButtonState::Maxed) _state = PurchaseButtonState::Active;
}

void LevelUpgradeButton::DeactivateButton() {
  Show(upgradeArrow.Get(), false);
  if (button) button->interactable = false;
  ShowAffordable(false);
  if (_state != PurchaseButtonState::Maxed) _state = PurchaseButtonState::Inactive;
}

void LevelUpgradeButton::SetLevelText(const std::string& text) {
  if (levelText) levelText->text = "level " + text;
}

void LevelUpgradeButton::SetMaxedState() {
  Show({moneyIcon.Get(), costText.Get()}, false);
  if (mainIcon) {
    Vector3 p = mainIcon->transform()->localPosition();
    mainIcon->transform()->setLocalPosition({0, p.y, p.z});
  }
  Show(levelText.Get(), false);
  if (maxedText) maxedText->SetActive(true);
  // Sets Inactive on a button not yet maxed, so Maxed has to be assigned after it.
  DeactivateButton();
  _state = PurchaseButtonState::Maxed;
}

void LevelUpgradeButton::DeclareFields(FieldVisitor& fields) {
  BaseCoreButton::DeclareFields(fields);
  fields("levelText", levelText);
  fields("maxedText", maxedText);
}

void MergeButton::ActivateButton() { SetActive(true); }

void MergeButton::DeactivateButton() {
  SetActive(false);
  // ActivateButton does not undo this order; SetInteractable(true) sets it back to 0.
  if (tapButtonCanvas) tapButtonCanvas->sortingOrder = 2;
}

void MergeButton::SetActive(bool active) {
  if (button) button->interactable = active;
  Show({upgradeArrow.Get(), costText.Get(), moneyIcon.Get(), mainIcon.Get(), nameText.Get()}, active);
  Show(cannotbeActiveBecauseOfNoPairText.Get(), !active);
  _state = active ? PurchaseButtonState::Active : PurchaseButtonState::NoPair;
}

void MergeButton::SetInteractable(bool active) {
  if (button) button->interactable = active;
  if (tapButtonCanvas) tapButtonCanvas->sortingOrder = active ? 0 : 2;
  Show(upgradeArrow.Get(), active);
  ShowAffordable(active);
  // Affordability must not overwrite NoPair, which says that there is nothing to merge, whatever
  // the money.
  if (_state != PurchaseButtonState::NoPair)
    _state = active ? PurchaseButtonState::Active : PurchaseButtonState::Inactive;
}

void MergeButton::SetTier(int32_t tier) {
  if (tierText) tierText->text = std::string(Pelmora::Constants::TIER) + " " + std::to_string(tier);
}

void MergeButton::SetMerging(bool merging) {
  Text* message = cannotbeActiveBecauseOfNoPairText.Get();
  if (!message) return;
  // A saved text marks the swap as done: a second call with true does not save "Merging..." as the
  // authored message, and a call with false without a swap changes nothing.
  if (merging && !_noPairMessage) {
    _noPairMessage = message->text;
    message->text = "Merging...";
  } else if (!merging && _noPairMessage) {
    message->text = *_noPairMessage;
    _noPairMessage.reset();
  }
}

void MergeButton::DeclareFields(FieldVisitor& fields) {
  BaseCoreButton::DeclareFields(fields);
  fields("tapButtonCanvas", tapButtonCanvas);
  fields("tierText", tierText);
  fields("cannotbeActiveBecauseOfNoPairText", cannotbeActiveBecauseOfNoPairText);
}
