#pragma once
// The village fire: a little after the first payment in an arena one fire spot of that arena's
// village lights, then more in random order until, timeToFireAllVillage seconds later, the whole
// village burns. An arena upgrade stops the spread (burning spots keep burning); after the first
// play the current village is ablaze from the start.

#include <cstdint>
#include <optional>
#include <vector>

#include "economy/game_balance_manager.h"
#include "effects/particles_controller.h"
#include "platform/engine/component.h"
#include "platform/tasks/task.h"
#include "platform/ui/ui.h"

namespace Pelmora::Animation {

// The fire spots of one location, lit without repetition. Plain data, no scene presence.
class FireDistributorData {
 public:
  // The fire spots; designer-set.
  std::vector<Platform::Ref<ParticlesController>> fireStages;

  // Number of fire spots.
  int32_t Count() const { return static_cast<int32_t>(fireStages.size()); }
  // Lights randomly chosen unlit spots until `count` of them burn.
  void Fire(int32_t count);
  // Lights every spot not yet burning, in random order.
  void FireAll() { Fire(Count()); }
  // Indexes lit, in lighting order.
  const std::vector<int32_t>& wasIndexes() const { return _wasIndexes; }
  // Whether a Fire has drawn its order yet.
  bool started() const { return _leftIndexes.has_value(); }

 private:
  std::vector<int32_t> _wasIndexes;
  std::optional<std::vector<int32_t>> _leftIndexes;  // absent until the first Fire
};

class FireDistributor : public Platform::Component {
 public:
  // Source of the current arena level; designer-set.
  Platform::Ref<GameBalanceManager> gameBalanceManager;
  // The arena upgrade button's clickable part; its clicks stop the spread; designer-set.
  Platform::Ref<Platform::Button> arenaButton;
  // Seconds of speed-modified time from StartWork to the start of the spread; 1.0.
  float delayBeforeStartWorking = 1.0f;
  // One location per arena level; designer-set.
  std::vector<FireDistributorData> locationFires;
  // Seconds of plain frame time from the start of the spread until every spot burns; 10.0.
  float timeToFireAllVillage = 10.0f;

  // A money point's first payment: starts the delay before the spread (nothing while spreading).
  void StartWork();
  Platform::Task DelayBeforeStartWorking();
  // The arena button's listener: back to idle; every start delay still pending is cancelled.
  void StopWork();

  // One frame of the spread, as Update runs it (for a simulation that runs the frame's work itself).
  void Spread() { Update(); }
  // Frames from now, up to `limit`, of `deltaTime` each, in which the spread only moves its clock
  // on (no spot lights, it does not complete); SpreadQuietly passes them at once.
  int64_t QuietFrames(float deltaTime, int64_t limit) const;
  void SpreadQuietly(float deltaTime, int64_t frames);

  bool isWorking() const { return _isWorking; }
  // Whether a start was asked since the last StopWork (the spread is on, or its delay runs).
  bool started() const { return _isWorking || _cancellationToken.has_value(); }
  bool isCompleted() const { return _isCompleted; }
  float currentTime() const { return _currentTime; }

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  // The spread step.
  void Update() override;

 private:
  // The spots lit by the spread's time `time` in a location of `count` spots.
  int32_t LitAt(float time, int32_t count) const;

 private:
  float _currentTime = 0;
  bool _isWorking = false;
  bool _isCompleted = false;
  // Shared by every start delay begun since the last StopWork, which cancels them all; tied to
  // the destroy token.
  std::optional<Platform::CancellationSource> _cancellationToken;
  Platform::Subscription _arenaClicked;  // StopWork on the arena button, while enabled
};

}  // namespace Pelmora::Animation

namespace Pelmora::Platform {
// A location is declared as its list of fire spots.
template <>
struct FieldTraits<Animation::FireDistributorData> {
  static FieldRef Make(Animation::FireDistributorData& d) {
    return FieldTraits<std::vector<Ref<ParticlesController>>>::Make(d.fireStages);
  }
};
}  // namespace Pelmora::Platform
