/*
 * Runs the settings screen from the game state: Open and Close only ask the game manager for a
 * state change, and OnStateChanged then shows or hides the panel and refills the value texts. The
 * setting buttons call GameSettings, whose change event leads back to Refresh, so none of them
 * writes a value text itself. Help and statistics share one page object and one text, which is
 * filled just before the page is shown. The state subscription lasts from enable to disable, while
 * the click and settings subscriptions are made once in Start.
 */
#include "shell/settings_menu_ui.h"

#include "analytics/custom_analytics.h"
#include "core/number_notation.h"
#include "economy/game_balance_manager.h"
#include "platform/engine/fields.h"
#include "platform/engine/game_object.h"
#include "shell/first_time_hints.h"
#include "shell/game_manager.h"
#include "shell/game_settings.h"
#include "shell/statistics_recorder.h"

namespace Pelmora::Managers {

using Platform::Button;

namespace {
const char* OnOff(bool on) { return on ? "on" : "off"; }
void SetText(Platform::Text* t, const std::string& text) {
  if (t) t->text = text;
}
}  // namespace

std::string HelpText() {
  std::string text =
      "Window: D dragon, I income, A arena, M merge,\n"
      "space boost, Enter play, S settings, F1 help,\n"
      "F11 full screen, Esc quit (all is saved)\n"
      "Terminal: d i a m, space, p play, s settings,\n"
      "h help, t statistics, n next village,\n"
      "c collect, q quit\n"
      "\n";
  for (int i = 0; i < kHintCount; ++i) text += std::string("- ") + HintText(static_cast<Hint>(i)) + "\n";
  // Drops the last newline. The fixed text above ends with one too, so there is something to drop
  // even with no hints.
  text.pop_back();
  return text;
}

// Both objects start hidden whatever the scene has set, because the panel is otherwise switched
// only when a state is announced.
void SettingsMenuUI::Awake() {
  if (panel) panel->SetActive(false);
  if (page) page->SetActive(false);
}

void SettingsMenuUI::OnEnable() {
  _state = GameManager::OnAfterStateChanged().Add<&SettingsMenuUI::OnStateChanged>(this);
}

void SettingsMenuUI::OnDisable() { _state.Reset(); }

void SettingsMenuUI::Start() {
  // A button that is not set is passed over, so the rest of the screen still works without it.
  auto on = [&](Platform::Ref<Button>& b, auto action) {
    if (Button* button = b.Get()) _clicks.push_back(button->onClick.Add(action, this));
  };
  for (auto& b : openButtons) on(b, [this] { Open(); });
  on(backButton, [this] { Close(); });
  on(helpButton, [this] { ShowHelp(); });
  on(statisticsButton, [this] { ShowStatistics(); });
  on(pageBackButton, [this] { ClosePage(); });
  // The settings are looked up at each click and not once here, so a click while there are none
  // does nothing.
  auto change = [&](Platform::Ref<Button>& b, void (*act)(GameSettings&)) {
    on(b, [this, act] {
      if (GameSettings* s = settings.Get()) act(*s);
    });
  };
  change(soundButton, [](GameSettings& s) { s.SetSound(!s.sound()); });
  change(musicButton, [](GameSettings& s) { s.SetMusic(!s.music()); });
  change(notationButton, [](GameSettings& s) { s.NextNotation(); });
  change(smallerButton, [](GameSettings& s) { s.StepHudScale(-1); });
  change(largerButton, [](GameSettings& s) { s.StepHudScale(+1); });
  change(contrastButton, [](GameSettings& s) { s.SetHighContrast(!s.highContrast()); });
  change(motionButton, [](GameSettings& s) { s.SetReducedMotion(!s.reducedMotion()); });
  // The event reports changes only, so the Refresh call below is still needed to fill the texts
  // the first time.
  if (GameSettings* s = settings.Get()) _settingsChanged = s->OnSettingsChanged.Add([this] { Refresh(); }, this);
  Refresh();
}

bool SettingsMenuUI::open() const { return panel && panel->activeSelf(); }
// The page's own active flag says nothing about its surroundings, so the panel has to be showing
// as well.
bool SettingsMenuUI::pageOpen() const { return open() && page && page->activeSelf(); }

void SettingsMenuUI::Open() {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  // A press while the screen is already open must not touch _returnTo: SettingsMenu is not Game,
  // so the line below would store MainMenu and Close would no longer lead back to the game.
  if (manager->State() != GameState::SettingsMenu) {
    // Game is the one state returned to as itself. Opened from Victory, for example, the screen
    // closes to MainMenu.
    _returnTo = manager->State() == GameState::Game ? GameState::Game : GameState::MainMenu;
    if (Ads::CustomAnalytics* analytics = Ads::CustomAnalytics::Analytics()) {
      GameBalanceManager* balance = gameBalanceManager.Get();
      analytics->SettingsEvent(balance ? balance->ArenaLevel() : 0);
    }
  }
  manager->ChangeState(GameState::SettingsMenu);
}

void SettingsMenuUI::Close() {
  GameManager* manager = GameManager::Instance();
  // Outside SettingsMenu this does nothing, so a stray call cannot move the game to an old
  // _returnTo.
  if (manager && manager->State() == GameState::SettingsMenu) manager->ChangeState(_returnTo);
}

void SettingsMenuUI::ShowHelp() {
  if (!open()) return;
  SetText(pageText.Get(), HelpText());
  if (page) page->SetActive(true);
}

void SettingsMenuUI::ShowStatistics() {
  if (!open()) return;
  std::string text;
  // There is nothing to list when no recorder is set, or when the recorder could not read its
  // stored record and keeps none.
  if (StatisticsRecorder* r = statistics.Get(); r && r->keeping()) {
    for (const auto& [label, value] : r->statistics().Lines()) text += label + ": " + value + "\n";
    // With no lines the text is empty, and pop_back on an empty string is undefined.
    if (!text.empty()) text.pop_back();
  } else {
    text = "No statistics in this session.";
  }
  SetText(pageText.Get(), text);
  if (page) page->SetActive(true);
}

void SettingsMenuUI::ClosePage() {
  if (page) page->SetActive(false);
}

void SettingsMenuUI::OnStateChanged(GameState state) {
  bool show = state == GameState::SettingsMenu;
  if (panel) panel->SetActive(show);
  // Leaving the state closes the page, so the screen next opens on its rows. A page already
  // showing survives another announcement of SettingsMenu.
  if (page && (!show || !page->activeSelf())) page->SetActive(false);
  if (show) Refresh();
}

// Built from the settings and not read back from the text components, so the rows are right even
// where a text is not set. Without settings the list is empty.
std::vector<std::string> SettingsMenuUI::Rows() const {
  GameSettings* s = settings.Get();
  if (!s) return {};
  return {std::string("Sound: ") + OnOff(s->sound()),
          std::string("Music: ") + OnOff(s->music()),
          std::string("Numbers: ") + HCPelmoraCore::NotationName(s->notation()),
          "HUD size: " + std::to_string(s->hudScale()) + "%",
          std::string("High contrast: ") + OnOff(s->highContrast()),
          std::string("Reduced motion: ") + OnOff(s->reducedMotion())};
}

// Rewrites all the values on any change, so the caller need not say which one changed. Without
// settings the texts keep what they had.
void SettingsMenuUI::Refresh() {
  GameSettings* s = settings.Get();
  if (!s) return;
  SetText(soundText.Get(), OnOff(s->sound()));
  SetText(musicText.Get(), OnOff(s->music()));
  SetText(notationText.Get(), HCPelmoraCore::NotationName(s->notation()));
  SetText(scaleText.Get(), std::to_string(s->hudScale()) + "%");
  SetText(contrastText.Get(), OnOff(s->highContrast()));
  SetText(motionText.Get(), OnOff(s->reducedMotion()));
}

void SettingsMenuUI::DeclareFields(Platform::FieldVisitor& fields) {
  fields("settings", settings);
  fields("statistics", statistics);
  fields("gameBalanceManager", gameBalanceManager);
  fields("openButtons", openButtons);
  fields("panel", panel);
  fields("backButton", backButton);
  fields("soundButton", soundButton);
  fields("musicButton", musicButton);
  fields("notationButton", notationButton);
  fields("smallerButton", smallerButton);
  fields("largerButton", largerButton);
  fields("contrastButton", contrastButton);
  fields("motionButton", motionButton);
  fields("helpButton", helpButton);
  fields("statisticsButton", statisticsButton);
  fields("soundText", soundText);
  fields("musicText", musicText);
  fields("notationText", notationText);
  fields("scaleText", scaleText);
  fields("contrastText", contrastText);
  fields("motionText", motionText);
  fields("page", page);
  fields("pageText", pageText);
  fields("pageBackButton", pageBackButton);
}

}  // namespace Pelmora::Managers
