/*
 * Answers screen queries from the state in the current engine context and bounds sizes and HUD
 * scale as they are stored.
 */
#include "platform/ui/screen.h"

#include "platform/engine/engine_context_internal.h"
#include "platform/ui/screen_internal.h"

namespace Pelmora::Platform {

namespace {
ScreenState& State() { return Context().screen; }
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
Screen::Rect Screen::safeArea() { return State().safeArea; }
// Cast first, as integer division would turn 720 / 1280 into 0 instead of 0.5625; Set keeps the
// height at least 1.
float Screen::aspect() { return static_cast<float>(State().width) / static_cast<float>(State().height); }

void Screen::Set(int width, int height, Rect safeArea) {
  ScreenState& s = State();
  s.width = width < 1 ? 1 : width;
  s.height = height < 1 ? 1 : height;
  s.safeArea = safeArea;
}

const Screen::Preferences& Screen::preferences() { return State().preferences; }

void Screen::SetPreferences(Preferences preferences) {
  // Negated so that NaN, which fails the comparison, also becomes 0.75.
  if (!(preferences.hudScale >= 0.75f)) preferences.hudScale = 0.75f;
  if (preferences.hudScale > 1.5f) preferences.hudScale = 1.5f;
  State().preferences = preferences;
}

}  // namespace Pelmora::Platform
