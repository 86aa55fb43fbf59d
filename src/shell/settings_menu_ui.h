#pragma once
// SettingsMenuUI: the settings screen of the SettingsMenu game state. A gear button on the main
// menu or in the game enters that state; the screen's panel is shown exactly while the game is in
// it, and its back button returns to the state it was entered from. Each row's button changes
// one setting (saved at once by GameSettings); the value texts follow every change. Two more
// buttons turn the panel into a page of text: the help (keys of the window and of the terminal,
// and every first-time hint) or the statistics.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/ui.h"
#include "shell/game_state.h"

class GameBalanceManager;

namespace Pelmora::Managers {

class GameSettings;
class StatisticsRecorder;

// The help page: the keys of the window and the terminal, then every hint.
std::string HelpText();

class SettingsMenuUI : public Platform::Component {
 public:
  Platform::Ref<GameSettings> settings;                      // designer-set
  Platform::Ref<StatisticsRecorder> statistics;              // designer-set; may be absent
  Platform::Ref<GameBalanceManager> gameBalanceManager;      // designer-set: the level reported on opening
  std::vector<Platform::Ref<Platform::Button>> openButtons;  // designer-set: the gear buttons
  Platform::Ref<Platform::GameObject> panel;                 // designer-set: the screen, shown in SettingsMenu
  Platform::Ref<Platform::Button> backButton;                // designer-set
  Platform::Ref<Platform::Button> soundButton, musicButton, notationButton, smallerButton, largerButton, contrastButton,
      motionButton, helpButton, statisticsButton;  // designer-set, each may be absent
  Platform::Ref<Platform::Text> soundText, musicText, notationText, scaleText, contrastText,
      motionText;                                  // designer-set: the values shown
  Platform::Ref<Platform::GameObject> page;        // designer-set: the help or statistics page
  Platform::Ref<Platform::Text> pageText;          // designer-set
  Platform::Ref<Platform::Button> pageBackButton;  // designer-set: back to the settings

  // Enters SettingsMenu, remembering the state to return to (not when already there).
  void Open();
  // Returns to the state the screen was entered from (MainMenu when there was none).
  void Close();
  // Shows the help page or the statistics page over the settings.
  void ShowHelp();
  void ShowStatistics();
  void ClosePage();
  // Whether the settings screen, and a page of it, is on screen.
  bool open() const;
  bool pageOpen() const;
  // The values as the screen writes them, row by row ("Sound: on", ...).
  std::vector<std::string> Rows() const;

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnStateChanged(GameState state);
  void Refresh();

  GameState _returnTo = GameState::MainMenu;
  Platform::Subscription _state, _settingsChanged;
  std::vector<Platform::Subscription> _clicks;
};

}  // namespace Pelmora::Managers
