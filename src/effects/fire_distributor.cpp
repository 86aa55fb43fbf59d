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
  while (static_cast<int32_t>(_wasIndexes.size()) < count && !_leftIndexes->empty()) {
    int pick = Random::Range(0, static_cast<int>(_leftIndexes->size()));
    int32_t index = (*_leftIndexes)[static_cast<size_t>(pick)];
    _leftIndexes->erase(_leftIndexes->begin() + pick);
    _wasIndexes.push_back(index);
    if (ParticlesController* spot = fireStages[static_cast<size_t>(index)].Get()) spot->Play();
  }
}

void FireDistributor::OnEnable() {
  if (arenaButton) _arenaClicked = arenaButton->onClick.Add<&FireDistributor::StopWork>(this);
}

void FireDistributor::OnDisable() { _arenaClicked.Reset(); }

void FireDistributor::Start() {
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
  CancellationSource own = *_cancellationToken;
  float counter = 0;
  while (counter < delayBeforeStartWorking) {
    counter += GlobalSpeedController::ModifiedDeltaTime();
    co_await NextFrame(destroyCancellationToken());
  }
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
  int32_t n = location.Count();
  float progress = timeToFireAllVillage > 0 ? Mathf::Clamp01(_currentTime / timeToFireAllVillage) : 1.0f;
  auto lit = static_cast<int32_t>(progress * static_cast<float>(n - 1) + 1.0f);
  location.Fire(lit);
  _isCompleted = lit == location.Count();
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
