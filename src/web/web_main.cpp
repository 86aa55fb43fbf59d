// The browser build's program: the same game session, data and renderer as the desktop, with the
// page (web/index.html) for a window. The page owns the canvas, the pointer events, the save's
// IndexedDB record and the page's lifecycle; it calls the functions below, and the game draws
// into the canvas's WebGL 2 context once per animation frame.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_content.h"
#include "app/game_session.h"
#include "app/save_folder.h"
#include "platform/engine/application.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "platform/prefs/web_prefs.h"
#include "platform/time/time.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui.h"
#include "render/font.h"
#include "render/renderer.h"
#include "render/ui_layout.h"
#include "shell/settings_menu_ui.h"
#include "web/web_audio.h"

namespace {

using namespace Pelmora;

std::vector<const Platform::Scene*> Scenes() {
  return {Platform::SceneManager::GetActiveScene(), &Platform::SceneManager::GetPersistentScene()};
}

// Everything the page's game holds, for the life of the page.
struct Page {
  std::unique_ptr<App::GameSession> session;
  std::unique_ptr<Render::Renderer> renderer;
  std::unique_ptr<Web::WebAudio> audio;
  Platform::WebPrefs* store = nullptr;  // the session's store; null before it starts
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
  Platform::Ref<Platform::Button> pressed;
  int width = 1, height = 1;
  Platform::Screen::Rect safeArea{0, 0, 1, 1};  // pixels, bottom-left origin
  double lastMs = 0;
  // The slowest frame's parts since the last read, ms: the game's frame, particles, drawing.
  double slowest[3] = {0, 0, 0};
  bool paused = false;
};

Page& ThePage() {
  static Page page;
  return page;
}

EM_JS(char*, pelmora_take_save, (), {
  const text = Module.pelmoraSave || "";
  Module.pelmoraSave = "";
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

EM_JS(void, pelmora_set_aside, (const char* why), {
  if (Module.pelmoraSetAside) Module.pelmoraSetAside(UTF8ToString(why));
});

EM_JS(void, pelmora_frame_drawn, (), {
  if (Module.pelmoraFrameDrawn) Module.pelmoraFrameDrawn();
});

std::unique_ptr<Platform::WebPrefs> OpenSave() {
  char* raw = pelmora_take_save();
  std::string text = raw;
  free(raw);
  try {
    return std::make_unique<Platform::WebPrefs>(text);
  } catch (const std::invalid_argument& e) {
    // Kept aside by the page under a name of its own, never overwritten; the game starts anew.
    std::string why = std::string("The save could not be read and was kept aside: ") + e.what();
    Platform::Log::Warning(why);
    pelmora_set_aside(why.c_str());
    return std::make_unique<Platform::WebPrefs>("");
  }
}

char* Copy(const std::string& text) {
  char* out = static_cast<char*>(malloc(text.size() + 1));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, out);
  return out;
}

void Frame(void*) {
  Page& page = ThePage();
  if (page.paused) return;
  double now = emscripten_get_now();
  // A stall (a slow first frame, a debugger) counts as one slow frame, not a jump.
  float dt = static_cast<float>(std::clamp((now - page.lastMs) / 1000.0, 0.0, 0.1));
  page.lastMs = now;
  page.session->StepRealTime(dt);
  double stepped = emscripten_get_now();
  page.renderer->Simulate(Scenes(), Platform::Time::deltaTime());
  page.audio->Pump(Scenes());
  double simulated = emscripten_get_now();
  page.renderer->Draw(Scenes(), page.width, page.height);
  double drawn = emscripten_get_now();
  if (drawn - now > page.slowest[0] + page.slowest[1] + page.slowest[2]) {
    page.slowest[0] = stepped - now;
    page.slowest[1] = simulated - stepped;
    page.slowest[2] = drawn - simulated;
  }
  pelmora_frame_drawn();
}

Platform::Button* ButtonAt(float x, float y) {
  return Render::HitTest(Render::BuildUiLayout(Scenes()), x, static_cast<float>(ThePage().height) - y);
}

}  // namespace

extern "C" {

// The canvas's size in device pixels and its safe area (insets from each edge, device pixels).
EMSCRIPTEN_KEEPALIVE void pelmora_resize(int width, int height, float left, float top, float right, float bottom) {
  Page& page = ThePage();
  page.width = std::max(1, width);
  page.height = std::max(1, height);
  page.safeArea = {left, bottom, std::max(1.0f, static_cast<float>(page.width) - left - right),
                   std::max(1.0f, static_cast<float>(page.height) - top - bottom)};
  Platform::Screen::Set(page.width, page.height, page.safeArea);
}

// A pointer (touch, pen or mouse) went down or up at (x, y), device pixels from the top left.
// A button is clicked when the pointer goes down and up on it, as in the window.
EMSCRIPTEN_KEEPALIVE void pelmora_pointer(int down, float x, float y) {
  Page& page = ThePage();
  Platform::Button* b = ButtonAt(x, y);
  if (down) {
    page.pressed = b;
    return;
  }
  if (b && page.pressed.Get() == b) b->Click();
  page.pressed.Reset();
}

// A key of the game: 'D', 'I', 'A', 'M', ' ' (boost), '\n' (play).
EMSCRIPTEN_KEEPALIVE void pelmora_key(int key) {
  App::GameSession* session = ThePage().session.get();
  if (!session) return;
  switch (key) {
    case 'D': session->Click(App::HudButton::AddDragon); break;
    case 'I': session->Click(App::HudButton::Income); break;
    case 'A': session->Click(App::HudButton::Arena); break;
    case 'M': session->Click(App::HudButton::Merge); break;
    case ' ': session->TapBoost(); break;
    case '\n': session->Click(App::HudButton::Play); break;
    case 'C': session->Click(App::HudButton::Collect); break;
    case 'N': session->Click(App::HudButton::NextVillage); break;
    case 'S':
      if (Managers::SettingsMenuUI* menu = session->SettingsMenu()) {
        if (menu->open()) {
          menu->Close();
        } else {
          menu->Open();
        }
      }
      break;
    default: break;
  }
}

// The page was hidden (1) or shown again (0). A hidden page runs no frames; when it comes back
// the next frame starts from now.
EMSCRIPTEN_KEEPALIVE void pelmora_hidden(int hidden) {
  Page& page = ThePage();
  page.paused = hidden != 0;
  if (!page.paused) page.lastMs = emscripten_get_now();
}

// The game's dump (money, dragons, buttons, ...) as JSON text, for the page's tests; the
// caller frees it.
EMSCRIPTEN_KEEPALIVE char* pelmora_dump() { return Copy(ThePage().session ? ThePage().session->Dump().dump() : "{}"); }

// Where a HUD button is (0 add dragon, 1 income, 2 arena, 3 merge, 4 play): its rect in device
// pixels from the top left as "x y width height", or "" while it is not on the screen. The
// page's tests tap it by touch.
EMSCRIPTEN_KEEPALIVE char* pelmora_button_rect(int which) {
  static const App::HudButton kButtons[] = {App::HudButton::AddDragon, App::HudButton::Income, App::HudButton::Arena,
                                            App::HudButton::Merge, App::HudButton::Play};
  Page& page = ThePage();
  if (!page.session || which < 0 || which > 4) return Copy("");
  Platform::Button* wanted = page.session->ButtonFor(kButtons[which]);
  for (const Render::UiCanvasLayer& layer : Render::BuildUiLayout(Scenes())) {
    for (const Render::UiElement& e : layer.elements) {
      if (!wanted || e.button != wanted) continue;
      char text[96];
      std::snprintf(text, sizeof text, "%.1f %.1f %.1f %.1f", e.rect.x,
                    static_cast<float>(page.height) - e.rect.y - e.rect.height, e.rect.width, e.rect.height);
      return Copy(text);
    }
  }
  return Copy("");
}

// The parts of the slowest frame since the last call, "step simulate draw" in ms (the game's
// frame; particles and sound; drawing); for the page's frame-time figures.
EMSCRIPTEN_KEEPALIVE char* pelmora_slowest_frame() {
  Page& page = ThePage();
  char text[96];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", page.slowest[0], page.slowest[1], page.slowest[2]);
  page.slowest[0] = page.slowest[1] = page.slowest[2] = 0;
  return Copy(text);
}

// The save as the desktop's `pelmora save export` writes it; the caller frees it.
EMSCRIPTEN_KEEPALIVE char* pelmora_export() {
  Page& page = ThePage();
  App::SaveValues values;
  if (page.store) {
    for (auto& [key, value] : Platform::WebPrefs::Decode(page.store->record())) values[key] = std::move(value);
  }
  return Copy(App::SaveFolder::ToJson(values));
}

// Checks an export file's text as `pelmora save import` does. Answers "ok:" and the record to
// put in place of the save (the page stops the game, writes it and reloads), or "error:" and
// what is wrong. The caller frees the answer.
EMSCRIPTEN_KEEPALIVE char* pelmora_import(const char* text, const char* name) {
  try {
    App::SaveValues values = App::SaveFolder::FromJson(text, name);
    Platform::WebPrefs::Values record(values.begin(), values.end());
    ThePage().paused = true;
    return Copy("ok:" + Platform::WebPrefs::Encode(record));
  } catch (const std::exception& e) {
    return Copy(std::string("error:") + e.what());
  }
}

}  // extern "C"

int main() {
  Page& page = ThePage();
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.depth = true;
  attributes.alpha = false;
  attributes.antialias = false;
  page.gl = emscripten_webgl_create_context("#game", &attributes);
  if (page.gl <= 0 || emscripten_webgl_make_context_current(page.gl) != EMSCRIPTEN_RESULT_SUCCESS) {
    std::fprintf(stderr, "pelmora: this browser gives no WebGL 2 context\n");
    return 1;
  }
  try {
    App::SceneSetup setup = App::GameScenes(std::nullopt);
    std::unique_ptr<Platform::WebPrefs> store = OpenSave();
    page.store = store.get();
    page.session = std::make_unique<App::GameSession>(setup, App::SessionOptions{.seed = 1, .store = std::move(store)});
    // The session's engine reset put the headless screen back: the canvas's size again.
    Platform::Screen::Set(page.width, page.height, page.safeArea);
    // Batched: Chromium's software GL (SwiftShader) draws each instance of an instanced draw as
    // a draw of its own, which made the copies and particles of a late game cost 40 ms a frame.
    page.renderer = std::make_unique<Render::Renderer>(Render::kDefaultFontPath, Render::CopyDrawing::Batched);
    page.audio = std::make_unique<Web::WebAudio>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelmora: %s\n", e.what());
    return 1;
  }
  page.lastMs = emscripten_get_now();
  emscripten_set_main_loop_arg(Frame, nullptr, 0, 1);
  return 0;
}
