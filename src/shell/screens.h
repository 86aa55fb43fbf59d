#pragma once
// The components on the four screens: the main menu's play button enters the game; the victory
// and defeat buttons go to the next level and restart the level.

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/ui.h"
#include "shell/village_goal.h"

namespace Pelmora::UI {

// A screen with one designer-set button that, when it is set, runs the screen's action on
// every click from the screen's start on.
class ButtonScreen : public Platform::Component {
 protected:
  void Start() override;
  // The button, or null when not set.
  virtual Platform::Button* button() const = 0;
  // What a click does.
  virtual void OnClicked() = 0;

 private:
  Platform::Subscription _click;  // on button()
};

class MainMenuUI : public ButtonScreen {
 public:
  Platform::Ref<Platform::Button> playButton;  // designer-set; may be absent

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  Platform::Button* button() const override { return playButton.Get(); }
  // Changes the game state to Game.
  void OnClicked() override;
};

class VictoryScreen : public ButtonScreen {
 public:
  Platform::Ref<Platform::Button> nextLevelButton;  // designer-set; may be absent
  // The village whose win this screen shows; may be absent (then a click only loads the next
  // level).
  Platform::Ref<Managers::VillageGoal> villageGoal;

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  Platform::Button* button() const override { return nextLevelButton.Get(); }
  // The village goal's NextVillage (which leaves the village and calls the level manager's
  // LoadNextLevel), or LoadNextLevel alone without a village goal.
  void OnClicked() override;
};

class DefeatScreen : public ButtonScreen {
 public:
  Platform::Ref<Platform::Button> restartLevelButton;  // designer-set; may be absent

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  Platform::Button* button() const override { return restartLevelButton.Get(); }
  // The level manager's RestartLevel.
  void OnClicked() override;
};

// Marks the in-game screen; no fields, no behaviour.
class InGameUI : public Platform::Component {};

}  // namespace Pelmora::UI
