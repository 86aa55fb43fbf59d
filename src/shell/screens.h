#pragma once
// The components on the four screens: the main menu's play button enters the game; the victory
// and defeat buttons go to the next level and restart the level.

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/ui.h"

namespace Pelmora::UI {

class MainMenuUI : public Platform::Component {
 public:
  Platform::Ref<Platform::Button> playButton;  // designer-set; may be absent

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // A click of playButton changes the game state to Game.
  void Start() override;

 private:
  void Play();
  Platform::Subscription _click;  // on playButton
};

class VictoryScreen : public Platform::Component {
 public:
  Platform::Ref<Platform::Button> nextLevelButton;  // designer-set; may be absent

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // A click of nextLevelButton runs the level manager's LoadNextLevel.
  void Start() override;

 private:
  void NextLevel();
  Platform::Subscription _click;  // on nextLevelButton
};

class DefeatScreen : public Platform::Component {
 public:
  Platform::Ref<Platform::Button> restartLevelButton;  // designer-set; may be absent

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // A click of restartLevelButton runs the level manager's RestartLevel.
  void Start() override;

 private:
  void Restart();
  Platform::Subscription _click;  // on restartLevelButton
};

// Marks the in-game screen; no fields, no behaviour.
class InGameUI : public Platform::Component {};

}  // namespace Pelmora::UI
