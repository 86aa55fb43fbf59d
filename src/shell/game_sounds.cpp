/*
 * Turns game events into sounds. The constructor builds the four clips, which this component owns
 * while the sound manager only receives raw pointers. Start subscribes to the money counter and
 * the buttons and starts the music; from then on the handlers pass clips to Play, which does
 * nothing when there is no sound manager.
 */
#include "shell/game_sounds.h"

#include "hud/base_core_button.h"
#include "hud/money_counter.h"
#include "platform/fx/game_clips.h"
#include "platform/time/time.h"
#include "shell/sound_manager.h"

namespace Pelmora::Managers {

using Platform::AudioClip;

namespace {
std::unique_ptr<AudioClip> Clip(const Platform::GameClip& c) { return std::make_unique<AudioClip>(c.name, c.length); }
}  // namespace

GameSounds::GameSounds()
    : _coin(Clip(Platform::kCoinClip)),
      _purchase(Clip(Platform::kPurchaseClip)),
      _merge(Clip(Platform::kMergeClip)),
      _music(Clip(Platform::kMusicClip)) {}

void GameSounds::Start() {
  if (MoneyCounter* counter = moneyCounter.Get()) {
    // The starting balance is the baseline, so money already there at the start is not taken for a
    // payment.
    _lastMoney = counter->Money();
    _subscriptions.push_back(counter->OnMoneyAmountChanged.Add([this] { OnMoneyChanged(); }, this));
  }
  for (const auto& b : purchaseButtons) {
    // The merge button may also be listed among the purchase buttons; without this check its click
    // would play both sounds.
    if (!b || b == mergeButton) continue;
    _subscriptions.push_back(b->SubscribeOnClick([this] { Play(_purchase.get()); }, this));
  }
  if (BaseCoreButton* merge = mergeButton.Get()) {
    _subscriptions.push_back(merge->SubscribeOnClick([this] { Play(_merge.get()); }, this));
  }
  SoundManager* sound = SoundManager::Instance();
  if (playMusic && sound) sound->PlayMusic(_music.get(), musicVolume);
}

void GameSounds::OnMoneyChanged() {
  MoneyCounter* counter = moneyCounter.Get();
  if (!counter) return;
  double money = counter->Money();
  bool payment = money > _lastMoney;
  // Updated on every change, also when no blip follows, so that after spending from 100 to 40 a
  // rise to 50 counts as a payment.
  _lastMoney = money;
  double now = Platform::Time::unscaledTime();
  // Rises inside the interval are dropped, not queued: with 0.25, rises at 0.0, 0.1 and 0.3
  // seconds blip at 0.0 and 0.3.
  if (!payment || now - _lastBlip < coinInterval) return;
  _lastBlip = now;
  ++_coinBlips;
  Play(_coin.get());
}

void GameSounds::Play(AudioClip* clip) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(clip, soundVolume);
}

void GameSounds::DeclareFields(Platform::FieldVisitor& fields) {
  fields("moneyCounter", moneyCounter);
  fields("purchaseButtons", purchaseButtons);
  fields("mergeButton", mergeButton);
  fields("coinInterval", coinInterval);
  fields("soundVolume", soundVolume);
  fields("musicVolume", musicVolume);
  fields("playMusic", playMusic);
}

}  // namespace Pelmora::Managers
