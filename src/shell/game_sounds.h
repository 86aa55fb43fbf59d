#pragma once
// GameSounds: the game's sound effects and music, played through the sound manager from the
// game's existing events (a small component of the default scene; no other component knows it).
// The money rising plays the coin blip, at most one per `coinInterval` so that a hundred and
// fifty dragons paying at once do not make a din; a purchase button's click plays the purchase
// click, the merge button's the merge chime; the music loops from the start.

#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/fx/audio.h"

class MoneyCounter;
class BaseCoreButton;

namespace Pelmora::Managers {

class GameSounds : public Platform::Component {
 public:
  Platform::Ref<MoneyCounter> moneyCounter;                    // its rises are payments; designer-set
  std::vector<Platform::Ref<BaseCoreButton>> purchaseButtons;  // their clicks play the click; designer-set
  Platform::Ref<BaseCoreButton> mergeButton;                   // its clicks play the chime instead; designer-set
  float coinInterval = 0.25f;  // seconds of real time between two coin blips at least; 0.25
  float soundVolume = 0.6f;    // 0..1; 0.6
  float musicVolume = 0.35f;   // 0..1; 0.35
  bool playMusic = true;       // whether the music loop starts with the game; true

  GameSounds();
  // Coin blips played so far; for inspection.
  int coinBlips() const { return _coinBlips; }

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void Start() override;

 private:
  void OnMoneyChanged();
  void Play(Platform::AudioClip* clip);

  std::unique_ptr<Platform::AudioClip> _coin, _purchase, _merge, _music;
  std::vector<Platform::Subscription> _subscriptions;
  double _lastMoney = 0;
  double _lastBlip = -1e9;  // unscaled time of the last coin blip
  int _coinBlips = 0;
};

}  // namespace Pelmora::Managers
