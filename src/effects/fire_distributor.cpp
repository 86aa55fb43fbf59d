/*
 * Spreads fire over the spots of the current arena's location. StartWork runs a delay, the delay
 * turns the spread on, and Update then turns elapsed time into a number of spots due and lights
 * the shortfall. StopWork returns the clock and flags to idle but leaves each location's record of
 * lit spots. QuietFrames and SpreadQuietly let a caller pass over frames in which nothing would
 * light, using the same clock and the same LitAt formula.
 */
#include "effects/fire_distributor.h"

#include <numeric>

#include "core/constants.h"
#include "effects/global_speed_controller.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/random/random.h"
#include "platform/time/time.h"

namespace Pelmora::Animation {

using namespace Platform;

void FireDistributorData::Fire(int32_t count) {
  if (!_leftIndexes) {
    _leftIndexes.emplace(static_cast<size_t>(Count()));
    std::iota(_leftIndexes->begin(), _leftIndexes->end(), 0);
  }
  // The count is a total, not an increment: with 3 burning and a count of 5, two more light. An
  // exhausted list ends the loop early.
  while (static_cast<int32_t>(_wasIndexes.size()) < count && !_leftIndexes->empty()) {
    int pick = Random::Range(0, static_cast<int>(_leftIndexes->size()));
    int32_t index = (*_leftIndexes)[static_cast<size_t>(pick)];
    _leftIndexes->erase(_leftIndexes->begin() + pick);
    // The index counts as burning even when its reference is empty, so an unassigned spot does not
    // hold up the total.
    _wasIndexes.push_back(index);
    if (ParticlesController* spot = fireStages[static_cast<size_t>(index)].Get()) spot->Play();
  }
}

void FireDistributor::OnEnable() {
  if (arenaButton) _arenaClicked = arenaButton->onClick.Add<&FireDistributor::StopWork>(this);
}

void FireDistributor::OnDisable() { _arenaClicked.Reset(); }

void FireDistributor::Start() {
  // The presence of the key decides, whatever its value.
  if (!PrefsStore::HasKey(Constants::IS_FIRST_PLAY) || !gameBalanceManager) return;
  auto arena = static_cast<size_t>(gameBalanceManager->ArenaLevel());
  if (arena >= locationFires.size()) return;
  locationFires[arena].FireAll();
  _currentTime = timeToFireAllVillage;
}

void FireDistributor::StartWork() {
  if (_isWorking) return;
  DelayBeforeStartWorking();
}

Task FireDistributor::DelayBeforeStartWorking() {
  if (!_cancellationToken) _cancellationToken.emplace(destroyCancellationToken());
  // A copy of its own, because StopWork empties the member and a later start may put a new source
  // there.
  CancellationSource own = *_cancellationToken;
  float counter = 0;
  while (counter < delayBeforeStartWorking) {
    counter += GlobalSpeedController::ModifiedDeltaTime();
    co_await NextFrame(destroyCancellationToken());
  }
  // StopWork does not interrupt the wait above, which is tied to the destroy token; a cancelled
  // delay counts to its end and leaves here.
  if (own.IsCancellationRequested()) co_return;
  _isWorking = true;
}

void FireDistributor::StopWork() {
  _currentTime = 0;
  _isWorking = false;
  _isCompleted = false;
  Log::Info("TurnOff Fire Distributor");
  if (_cancellationToken) _cancellationToken->Cancel();
  _cancellationToken.reset();
}

void FireDistributor::Update() {
  if (!_isWorking || _isCompleted || !gameBalanceManager) return;
  _currentTime += Time::deltaTime();
  auto arena = static_cast<size_t>(gameBalanceManager->ArenaLevel());
  if (arena >= locationFires.size()) return;
  FireDistributorData& location = locationFires[arena];
  const int32_t lit = LitAt(_currentTime, location.Count());
  location.Fire(lit);
  _isCompleted = lit == location.Count();
}

int32_t FireDistributor::LitAt(float time, int32_t count) const {
  float progress = timeToFireAllVillage > 0 ? Mathf::Clamp01(time / timeToFireAllVillage) : 1.0f;
  // With 5 spots over 10 seconds, time 0 gives 1, 2.5 gives 0.25 * 4 + 1 = 2, 9.9 gives 4, and 10
  // gives 5.
  return static_cast<int32_t>(progress * static_cast<float>(count - 1) + 1.0f);
}

int64_t FireDistributor::QuietFrames(float deltaTime, int64_t limit) const {
  if (!_isWorking || _isCompleted || !gameBalanceManager) return limit;
  auto arena = static_cast<size_t>(gameBalanceManager->ArenaLevel());
  if (arena >= locationFires.size()) return limit;
  const FireDistributorData& location = locationFires[arena];
  // A spot lights while fewer than the spots due burn (the first spread draws its order).
  if (!location.started()) return 0;
  const auto burning = static_cast<int32_t>(location.wasIndexes().size());
  float time = _currentTime;
  for (int64_t k = 0; k < limit; ++k) {
    time += deltaTime;
    const int32_t lit = LitAt(time, location.Count());
    // The frame just tried is excluded: if the third step lights a spot, k is 2 and two frames are
    // quiet.
    if (lit > burning || lit == location.Count()) return k;
  }
  return limit;
}

void FireDistributor::SpreadQuietly(float deltaTime, int64_t frames) {
  if (!_isWorking || _isCompleted || !gameBalanceManager) return;
  // Added frame by frame, as Update and QuietFrames do, because one multiplied step could round to
  // a different float.
  for (int64_t k = 0; k < frames; ++k) _currentTime += deltaTime;
}

void FireDistributor::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("gameBalanceManager", gameBalanceManager);
  fields("arenaButton", arenaButton);
  fields("delayBeforeStartWorking", delayBeforeStartWorking);
  fields("locationFires", locationFires);
  fields("timeToFireAllVillage", timeToFireAllVillage);
}

}  // namespace Pelmora::Animation
