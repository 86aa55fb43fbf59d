#pragma once
// The four purchase buttons: add a dragon, income upgrade, arena upgrade, merge.

#include <optional>
#include <string>

#include "hud/base_core_button.h"

class AddTrackButton : public BaseCoreButton {
 public:
  Ref<Text> levelText;                                 // "level " and dragons bought + 1
  Ref<Text> cannotbeActiveBecauseOfArenaText;          // the blocked message
  Ref<Image> cannotbeInactiveBecauseOfArenaArrowIcon;  // shown with the blocked message

  void ActivateButton() override;
  void DeactivateButton() override;
  void SetLevelText(const std::string& text);
  // The purchase's content when `active`, else only the blocked message and its arrow.
  void SetActiveBecauseOfArena(bool active);
  // The blocked state: no room on the arena's paths.
  void SetCannotBeActiveBecauseOfArenaNotUpgradedEnought();

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;
};

// The income and arena buttons: the same states, and a maxed state once the level tops out.
class LevelUpgradeButton : public BaseCoreButton {
 public:
  Ref<Text> levelText;                           // "level " and the level + 1
  Ref<Pelmora::Platform::GameObject> maxedText;  // the maxed label

  void ActivateButton() override;
  void DeactivateButton() override;
  void SetLevelText(const std::string& text);
  // Price and level give way to the maxed label; the icon moves to x = 0. For good.
  void SetMaxedState();

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;
};

class ArenaButton : public LevelUpgradeButton {};
class IncomeButton : public LevelUpgradeButton {};

class MergeButton : public BaseCoreButton {
 public:
  Ref<Pelmora::Platform::Canvas> tapButtonCanvas;  // the boost button's canvas
  Ref<Text> tierText;                              // "Tier" and a number
  Ref<Text> cannotbeActiveBecauseOfNoPairText;     // shown while no merge is available

  void ActivateButton() override;
  // The no-pair state.
  void DeactivateButton() override;
  // The purchase's content when `active`, else only the no-pair message.
  void SetActive(bool active);
  // Affordable or not; the boost button draws above (order 0) only while affordable.
  void SetInteractable(bool active);
  void SetTier(int32_t tier);
  // While a merge is under way the no-pair message says so ("Merging..."), not that three of a
  // kind are missing; after it, the message as authored again.
  void SetMerging(bool merging);

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 private:
  std::optional<std::string> _noPairMessage;  // as authored, kept while "Merging..." shows
};
