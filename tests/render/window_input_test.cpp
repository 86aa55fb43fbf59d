// The window's input under a private Xvfb: a click on a button reaches Button::Click, the game
// keys reach the app, F11 and Esc are the window's own.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/engine/application.h"
#include "platform/ui/ui.h"
#include "render/window.h"
#include "support/engine_fixture.h"
#include "support/xvfb.h"

namespace Pelmora::Testing {
namespace {

using namespace Pelmora::Platform;

void PushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = 0;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  SDL_PushEvent(&e);
}

class WindowInputTest : public EngineTest {};

TEST_F(WindowInputTest, AClickReachesTheButtonUnderItKeysReachTheAppAndEscQuitsSayingSaved) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "window check skipped: " << x.problem();
  // A 200x100 button at the centre of a 360x640 window (0.5 px per unit: 100x50 px).
  GameObject* canvas = Make("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* play = scene().CreateGameObject("Play", canvas->transform());
  play->AddComponent<RectTransform>()->sizeDelta = {200, 100};
  play->AddComponent<Image>();
  int clicks = 0;
  Subscription counted = play->AddComponent<Button>()->onClick.Add([&] { ++clicks; });

  Pelmora::Render::WindowOptions options;
  options.width = 360;
  options.height = 640;
  Pelmora::Render::WindowSession session;
  std::string keys;
  int frames = 0;
  int escAt = 0;
  bool failSafe = false;
  session.pressKey = [&](char k) { keys += k; };
  session.runFrame = [&](float seconds) {
    Application::RunFrame(seconds);
    switch (++frames) {
      case 2:  // a press and release inside the button: one click
        PushMouse(SDL_MOUSEBUTTONDOWN, 180, 320);
        PushMouse(SDL_MOUSEBUTTONUP, 185, 322);
        break;
      case 4:  // pressed on the button, released off it: no click
        PushMouse(SDL_MOUSEBUTTONDOWN, 180, 320);
        PushMouse(SDL_MOUSEBUTTONUP, 20, 20);
        break;
      case 6:  // off every button
        PushMouse(SDL_MOUSEBUTTONDOWN, 20, 600);
        PushMouse(SDL_MOUSEBUTTONUP, 20, 600);
        break;
      case 8:
        for (SDL_Keycode k : {SDLK_d, SDLK_i, SDLK_a, SDLK_m, SDLK_SPACE, SDLK_RETURN, SDLK_q, SDLK_s, SDLK_F1})
          PushKey(k);
        // Held keys repeat: space taps again, the others do not.
        PushKey(SDLK_SPACE, true);
        PushKey(SDLK_d, true);
        break;
      case 10:
        PushKey(SDLK_ESCAPE);
        escAt = frames;
        break;
      case 11: PushKey(SDLK_d); break;  // closing: no more game keys
      default:
        if (frames > 200000) {  // the test failed; do not hang
          failSafe = true;
          Application::Quit();
        }
        break;
    }
  };
  ASSERT_NO_THROW(Pelmora::Render::RunWindow(options, session));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(keys, "DIAM \nSH ") << "q is not a game key in the window";
  EXPECT_GT(frames, escAt + 1) << "Esc shows its word for a moment before the window closes";
  EXPECT_FALSE(failSafe) << "Esc closes the window";
  EXPECT_TRUE(Application::isQuitting());
}

}  // namespace
}  // namespace Pelmora::Testing

namespace Pelmora::Testing {
namespace {

// SDL shows nothing through its offscreen stand-in: that is no display for the game.
TEST(DisplayTest, WithoutADisplayThereIsNoWindowAndWithXvfbThereIs) {
  const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    saved[i] = v ? v : "";
    unsetenv(names[i]);
  }
  EXPECT_FALSE(Pelmora::Render::DisplayAvailable());
  {
    Xvfb x;
    if (x.running()) {
      EXPECT_TRUE(Pelmora::Render::DisplayAvailable());
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

}  // namespace
}  // namespace Pelmora::Testing
