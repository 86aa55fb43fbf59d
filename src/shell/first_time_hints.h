#pragma once
// FirstTimeHints: one short hint the first time each thing matters in the game: buying the first
// dragon, three of a kind that can merge, a full arena, the boost, the spreading fire. Each is
// shown once, for `showSeconds` or until dismissed, and saved as seen the moment it appears
// ("HINTS_SEEN", one bit per hint), so a restart never shows it again. "No more hints" marks
// them all seen at once. The help screen reads every hint's text from here.

#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/ui.h"

class AddTrackButton;
class MergeButton;
class MoneyCounter;
class GlobalSpeedChanger;

namespace Pelmora::Managers {

inline constexpr const char* kHintsSeenKey = "HINTS_SEEN";

enum class Hint : int32_t { FirstDragon = 0, Merge = 1, ArenaFull = 2, Boost = 3, Fire = 4 };
inline constexpr int kHintCount = 5;
// "first-dragon", "merge", "arena-full", "boost", "fire".
const char* HintName(Hint hint);
// The hint's text as shown.
const char* HintText(Hint hint);

class FirstTimeHints : public Platform::Component {
 public:
  Platform::Ref<AddTrackButton> addTrackButton;      // designer-set: affordable, or blocked by a full arena
  Platform::Ref<MergeButton> mergeButton;            // designer-set: a merge is available
  Platform::Ref<MoneyCounter> moneyCounter;          // designer-set: its first rise is the first payment
  Platform::Ref<GlobalSpeedChanger> boost;           // designer-set: the boost is not locked
  Platform::Ref<Platform::GameObject> hintPanel;     // designer-set: shown while a hint is
  Platform::Ref<Platform::Text> hintText;            // designer-set
  Platform::Ref<Platform::Button> dismissButton;     // designer-set: hides the hint; may be absent
  Platform::Ref<Platform::Button> dismissAllButton;  // designer-set: no more hints; may be absent
  float showSeconds = 8;                             // seconds of real time a hint stays; 8
  float boostAfter = 20;                             // seconds of real time in the game before the boost hint; 20

  // The hint on screen, or -1.
  int32_t current() const { return _current; }
  bool Seen(Hint hint) const { return (_seen & (1 << static_cast<int>(hint))) != 0; }
  // Hides the hint on screen.
  void Dismiss();
  // Marks every hint seen (saved at once) and hides the one on screen.
  void DismissAll();

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // Whether the hint's moment has come.
  bool Due(Hint hint) const;
  void Show(Hint hint);

  int32_t _seen = 0;      // bits of the hints seen
  int32_t _current = -1;  // on screen
  float _shownFor = 0;
  float _inGame = 0;   // seconds of real time in the game state
  bool _paid = false;  // the money rose since the start
  double _lastMoney = 0;
  Platform::Subscription _money, _dismiss, _dismissAll;
};

}  // namespace Pelmora::Managers
