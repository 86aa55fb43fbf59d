#pragma once
// Earnings while away: when the game starts, or its window comes back after the machine slept,
// the time since the last save (by the wall clock) earns what the village's dragons would have
// earned in it, by the income model; the dragons stand where the model ends them, and a
// welcome-back panel shows the time and the amount until the player collects it.
//
// The money waits in the save (with the time it stands for) from the moment it is shown until
// Collect adds it, in one transaction with the new time, so a crash between the two neither
// loses nor doubles it: the next start shows it again, with any further time away added.
// The wall-clock time is written with every save of the game while it runs, and at quit.

#include <string>

#include "economy/game_balance_manager.h"
#include "economy/offline_rules.h"
#include "game/collect_away.h"
#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/ui/ui.h"
#include "world/dragon_spawner.h"

class OfflineEarnings : public Pelmora::Platform::Component {
 public:
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;

  // Store keys (game/collect_away.h).
  static constexpr const char* LAST_SAVE_TIME = Pelmora::Constants::LAST_SAVE_TIME;
  static constexpr const char* OFFLINE_PENDING_SECONDS = Pelmora::Constants::OFFLINE_PENDING_SECONDS;
  static constexpr const char* OFFLINE_PENDING_AMOUNT = Pelmora::Constants::OFFLINE_PENDING_AMOUNT;

  // The rules (cap, share, minimum); the defaults of OfflineRules when absent.
  Pelmora::Platform::AssetRef<const OfflineRules> offlineData;
  // The dragons' path sets and the current arena; designer-set.
  Ref<DragonSpawner> spawner;
  // The incomes; designer-set.
  Ref<GameBalanceManager> balanceManager;
  // The welcome-back panel, shown while earnings wait; may be absent (nothing shown).
  Ref<Pelmora::Platform::GameObject> panel;
  // "2h 05m"; "+1.2M"; may be absent.
  Ref<Pelmora::Platform::Text> awayText;
  Ref<Pelmora::Platform::Text> amountText;
  // The panel's Collect button; may be absent.
  Ref<Pelmora::Platform::Button> collectButton;

  // How long the player counts as away, from the stored time (empty: none stored) and the wall
  // clock now, by `rules`: 0 for a stored time that is unreadable or ahead of the clock (with
  // `note` saying so), for none stored and for less than the minimum; at most the cap.
  static double AwaySeconds(const std::string& stored, double now, const OfflineRules& rules, std::string& note);
  // "45s", "12m 05s", "2h 05m".
  static std::string DurationText(double seconds);

  // The Collect button's listener: the collect command (the waiting earnings into the money with
  // the new time, one transaction); on success reports the claim to analytics and hides the
  // panel. Nothing when none wait.
  CommandResult Collect();

  // Earnings shown and not yet collected: seconds away and money.
  double pendingSeconds() const { return _waiting.seconds; }
  double pendingAmount() const { return _waiting.amount; }
  // The last claim (0, 0 before any) and whether one was made since the start.
  double claimedSeconds() const { return _claimedSeconds; }
  double claimedAmount() const { return _claimedAmount; }
  bool claimed() const { return _claimed; }

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  // After the spawner rebuilt the dragons (scene order): the time away since the last save.
  void Start() override;
  // Keeps the stored time current (written with the game's next commit) and notices the clock
  // jumping ahead (sleep, a hidden page).
  void Update() override;
  void OnApplicationQuit() override;

 private:
  const OfflineRules& Rules() const;
  // Earns `seconds` away: the dragons moved on, the money added to what waits; saved at once.
  void Earn(double seconds, int trailFrames);
  void Show();
  void StampTime(double now);
  void OnCollectClicked() { Collect(); }

  AwayEarnings _waiting;
  double _claimedSeconds = 0, _claimedAmount = 0;
  bool _claimed = false;
  double _lastWall = 0;   // wall clock at the last frame
  double _lastStamp = 0;  // wall clock last written to the store
  Pelmora::Platform::Subscription _collectClicked;
};
