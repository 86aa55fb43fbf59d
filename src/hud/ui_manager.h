#pragma once
// The HUD controller: loads and saves the player's money (which lives in the wallet,
// Progress::wallet()), sells the four purchases (a dragon, an income upgrade, an arena upgrade,
// a merge) through their buttons, keeps the buttons in step with the money and the levels, and
// plays the merge announcement before the merge controller merges. Each purchase is a command
// of game/purchases.h; the click handlers here only run it and show its outcome. The dragon a
// purchase buys is made by the command, so the spawner listens to no button in the village.

#include <optional>
#include <string>
#include <vector>

#include "camera/camera_mover.h"
#include "economy/game_balance_manager.h"
#include "game/purchases.h"
#include "hud/income_rate_text.h"
#include "hud/money_counter.h"
#include "hud/purchase_buttons.h"
#include "platform/engine/component.h"
#include "platform/fx/animator.h"
#include "platform/tasks/task.h"
#include "platform/text/culture.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/world_text.h"
#include "world/add_money_point.h"
#include "world/pathes_data.h"
#include "world/tracks_merge_controller.h"

class UIManager : public Pelmora::Platform::Component {
 public:
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;
  using GameObject = Pelmora::Platform::GameObject;
  using WorldText = Pelmora::Platform::WorldText;
  using Tiers = GameBalanceManager::Tiers;

  Ref<GameBalanceManager> gameBalanceManager;  // levels, prices, merge colours; designer-set
  std::vector<Ref<PathesData>> pathesData;     // one path set per arena level; designer-set
  // Money of a new game, and the fallback when the stored money cannot be read; 0.
  double startMoneyAmount = 0;
  // When false the stored money is not loaded (it is still saved); true.
  bool enableSave = true;
  Ref<TracksMergeController> mergeController;
  Ref<CameraMover> cameraMover;
  Ref<AddTrackButton> addTrackButton;
  Ref<ArenaButton> arenaButton;
  Ref<IncomeButton> incomeButton;
  Ref<MergeButton> mergeButton;
  // Plays the merge announcement ("MergeTextAnimation"); designer-set.
  Ref<Pelmora::Platform::Animator> mergeTextEffectAnimator;
  // The announcement's text and glow, coloured per merge; designer-set.
  Ref<WorldText> mergeTextEffect;
  Ref<Pelmora::Platform::SpriteRenderer> glowImage;
  // Pictures of the tier a merge makes; designer-set.
  Ref<GameObject> tier02Truck, tier03Truck, tier04Truck, tier05Truck;
  // "Level 2" .. "Level 5"; designer-set.
  Ref<WorldText> leveltext;
  Ref<MoneyCounter> moneyCounter;
  // Told every payment, for the income per minute under the money; optional.
  Ref<IncomeRateText> incomeRate;

  // The wallet's money.
  double Money() const;
  // What the purchases act on, from this controller's references.
  PurchaseScene Scene() const;
  // Adds an income payment, then saves. Every money point's payment comes here (OnPaid).
  void AddMoney(double amount);
  // Charges `amount` when it is affordable; saves in both cases.
  bool ConsumeMoney(double amount);
  // Reads "Currency" (unless enableSave is false); startMoneyAmount when it does not read.
  void LoadData();
  // Writes the money under "Currency" and flushes the store.
  void SaveData();

  void InitialiseButtons();
  void AddTrackButtonInitText();
  void ArenaButtonInitText();
  void IncomeButtonInitText();
  void CheckAddTruckButtonState();
  void CheckArenaButtonState();
  void CheckIncomeButtonState();
  void CheckMergeTrucksButtonState(bool active);
  bool TryGetCurrentMergeCost(double& mergeCost) const;
  bool TryGetCurrentMergeTier(Tiers& mergeTier) const;

  void OnAddTrackButtonClicked();
  void OnArenaButtonClicked();
  void OnIncomeButtonClicked();
  void OnMergeButtonClicked();
  // Moves every unit of path i of the previous arena to path i of the current one, first unit
  // first; units of paths the new arena lacks go to its last path (ChangeTruckPath of the world).
  void ChangeTruckPath();
  // The merge announcement, then, `delay` ms of game time later, the merge.
  Pelmora::Platform::Task Merge(int32_t delay, Tiers tier);

  // The money as saved: "." and the shortest text that reads back to the same double.
  static std::string MoneyToText(double money);
  // A saved money text: read with "." first, then in the current culture (older saves); absent
  // when it is neither.
  static std::optional<double> MoneyFromText(const std::string& text);

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void Start() override;

 private:
  // The text of the last price written on one button. Every income payment refreshes every
  // button at prices that rarely change; the text is formatted again only when the price or the
  // culture's number symbols differ from the last time.
  struct PriceText {
    const std::string& Of(double price);

    double _price = 0;
    bool _valid = false;
    Pelmora::Platform::NumberFormat _format;
    std::string _text;
  };

  // Runs a purchase command, then checks its button again and writes its texts, refused or not.
  template <class Command>
  void Sell(void (UIManager::*check)(), void (UIManager::*initText)());

  // Listeners added at the start; each goes with the HUD.
  Pelmora::Platform::Subscription _mergeCalculated;  // CheckMergeTrucksButtonState on the merge controller
  Pelmora::Platform::Subscription _mergeEnded;       // the same at the end of a merge
  Pelmora::Platform::Subscription _addTrackClicked, _arenaClicked, _incomeClicked, _mergeClicked;
  Pelmora::Platform::Subscription _moneyChanged;  // InitialiseButtons on the money counter
  Pelmora::Platform::Subscription _paid;          // AddMoney on every money point's payment
  PriceText _addTrackPrice, _arenaPrice, _incomePrice, _mergePrice;
};
