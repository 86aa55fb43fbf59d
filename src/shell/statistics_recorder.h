#pragma once
// StatisticsRecorder: keeps the player's statistics (economy/game_statistics.h) from what the
// HUD does. A rise of the money is a payment, a fall the price of the purchase whose button
// was clicked; the record is written to the store inside that change, before the HUD commits
// the money, so a payment or a purchase and its statistics land in one commit. Time played and
// boost time accrue every frame and ride along with the next commit (or one of their own every
// `writeInterval` seconds). A stored record that cannot be read is reported and left as it is:
// this run then keeps no statistics.
//
// Its Start must come after the HUD controller's (the saved money is loaded by then), so it
// stands after the HUD in the scene.

#include <functional>
#include <optional>
#include <vector>

#include "economy/game_statistics.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

class MoneyCounter;
class BaseCoreButton;
class TracksMergeController;

namespace Pelmora::Managers {

class StatisticsRecorder : public Platform::Component {
 public:
  Platform::Ref<MoneyCounter> moneyCounter;              // designer-set
  Platform::Ref<BaseCoreButton> addTrackButton;          // designer-set
  Platform::Ref<BaseCoreButton> incomeButton;            // designer-set
  Platform::Ref<BaseCoreButton> arenaButton;             // designer-set
  Platform::Ref<BaseCoreButton> mergeButton;             // designer-set
  Platform::Ref<TracksMergeController> mergeController;  // designer-set: the tier a merge takes
  float writeInterval = 10;  // seconds of real time between writes when nothing else commits; 10

  // The statistics now (this session included).
  const Economy::GameStatistics& statistics() const { return _stats; }
  // False when the stored record could not be read (nothing is kept or written then).
  bool keeping() const { return !_broken; }

  // Runs `change` (a money change that is neither earned nor spent, such as a script setting
  // the money) without counting it.
  void Uncounted(const std::function<void()>& change);
  // Time away and what it earned, counted by whoever pays the away earnings; written with the
  // next commit.
  void RecordAway(double seconds, double money);

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  enum class Purchase { None, Dragon, Income, Arena, Merge };
  void OnMoneyChanged();
  void Clicked(Purchase purchase);
  // Puts the record into the store (without committing).
  void Write();

  Economy::GameStatistics _stats;
  bool _broken = false;
  bool _started = false;
  bool _uncounted = false;
  double _lastMoney = 0;
  Purchase _pending = Purchase::None;
  int _pendingMergeLevel = 0;
  float _sinceWrite = 0;
  std::vector<Platform::Subscription> _subscriptions;
};

}  // namespace Pelmora::Managers
