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
float Screen::aspect() { return static_cast<float>(State().width) / static_cast<float>(State().height); }

void Screen::Set(int width, int height, Rect safeArea) {
  ScreenState& s = State();
  s.width = width < 1 ? 1 : width;
  s.height = height < 1 ? 1 : height;
  s.safeArea = safeArea;
}

}  // namespace Pelmora::Platform
