/*
 * Runs the game in an SDL window with an OpenGL context, and has two runs without player input:
 * one saves a picture, the other times frames. All three open the window before the renderer,
 * which needs the context, and set Screen before the first frame, since the UI layout is worked
 * out from it. A frame advances the game first and then the particles by the game's resulting
 * delta time. In the interactive loop, clicks and touches become pixels with a bottom-left origin
 * and are matched to buttons through the same layout function the HUD uses.
 */
#include "render/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <stb_image_write.h>

#include "platform/engine/application.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui.h"
#include "render/audio_output.h"
#include "render/gl.h"
#include "render/renderer.h"
#include "render/ui_layout.h"

// Mesa, X11 and SDL keep a few allocations for the life of the process; they are not ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  // One pattern a line; LeakSanitizer drops a leak when a pattern matches a module, function or
  // source file in its allocation stack.
  return "leak:libGLX_mesa\nleak:swrast_dri\nleak:libgallium\nleak:libLLVM\nleak:libX11\nleak:libxcb\n"
         "leak:libSDL2\nleak:libdbus\nleak:libglapi\nleak:libEGL_mesa\nleak:libdrm\n";
}

namespace Pelmora::Render {

using namespace Pelmora::Platform;

namespace {

// Under the leak checker, Mesa's driver stays loaded to the end of the process: its own
// lifetime allocations are then named (and suppressed above) instead of being reported from an
// unknown module after the display closed and unloaded it.
void PinGlDrivers() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void*) {
        // The main program is usually listed with an empty name, which matches none of the
        // patterns below.
        std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos ||
            name.find("libGLX_mesa") != std::string::npos || name.find("libLLVM") != std::string::npos) {
          // RTLD_NOLOAD touches only what is loaded already, and RTLD_NODELETE keeps it mapped
          // after its last close. The handle is not needed again.
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        // Zero goes on to the next library; any other value would end the walk.
        return 0;
      },
      nullptr);
#endif
}

// The persistent scene comes second, so its canvases lie on top where sorting orders tie. Callers
// ask again at each use, so a change of active scene is picked up.
std::vector<const Scene*> Scenes() { return {SceneManager::GetActiveScene(), &SceneManager::GetPersistentScene()}; }

// Without a Wayland display SDL's Wayland driver only prints "error: XDG_RUNTIME_DIR is invalid
// or not set" as it gives up: ask for X11 first then (unless the user chose a driver).
void PreferX11WithoutWayland() {
  // SDL reads this hint as it starts its video, so it has to be set before SDL_InitSubSystem.
  if (!std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

void RunGameFrame(WindowSession& session, float seconds) {
  // A session's runFrame takes the place of the application's frame; it is not called in addition
  // to it.
  if (session.runFrame) {
    session.runFrame(seconds);
  } else {
    Application::RunFrame(seconds);
  }
}

// SDL's video with one OpenGL 3.3 core context, for the life of the object.
class GlWindow {
 public:
  // The destructor does not run when a constructor throws, so each failing step below undoes the
  // earlier ones itself.
  GlWindow(const char* title, int width, int height, Uint32 flags) {
    KeepSignalsForTheApp();
    PreferX11WithoutWayland();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      throw std::runtime_error(std::string("no display for a window: ") + SDL_GetError());
    }
    // SDL uses these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    _window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags | SDL_WINDOW_OPENGL);
    if (!_window) {
      // Copied before the clean-up, since later SDL calls may replace the error text.
      std::string why = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      throw std::runtime_error("cannot open a window: " + why);
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
      std::string why = SDL_GetError();
      SDL_DestroyWindow(_window);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      throw std::runtime_error("no OpenGL 3.3 core context: " + why);
    }
    // Only now, with a context made, are the driver's libraries loaded and there to be found.
    PinGlDrivers();
  }
  ~GlWindow() {
    // The context goes before its window, and SDL last. SDL_Quit shuts down every subsystem, so
    // whatever uses GL or SDL must be declared after this object, to be destroyed before it.
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* window() const { return _window; }
  // Real pixels, which can be more than the window's size on a high-density display.
  void DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(_window, &w, &h); }

 private:
  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
};

// A colour and depth target of its own size, so pictures do not depend on a visible window.
class OffscreenTarget {
 public:
  OffscreenTarget(int width, int height) : _width(width), _height(height) {
    glGenFramebuffers(1, &_fbo);
    // The framebuffer stays bound after the constructor, and the renderer's Draw then lands in it.
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glGenRenderbuffers(2, _buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, _buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _buffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, _buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _buffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // No destructor follows a throw from here, so the GL objects are freed by hand.
      Release();
      throw std::runtime_error("cannot make an off-screen picture of " + std::to_string(width) + "x" +
                               std::to_string(height) + " pixels");
    }
  }
  ~OffscreenTarget() { Release(); }
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // The picture as rows of RGB bytes, top row first.
  std::vector<unsigned char> ReadRgb() const {
    std::vector<unsigned char> rgba(static_cast<size_t>(_width) * _height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // Rows come without padding, as the index arithmetic below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> rgb(static_cast<size_t>(_width) * _height * 3);
    for (int y = 0; y < _height; ++y) {
      // GL's first row is the bottom one, so rows are copied in reverse: at a height of 1280,
      // output row 0 comes from row 1279.
      const unsigned char* src = &rgba[static_cast<size_t>(_height - 1 - y) * _width * 4];
      unsigned char* dst = &rgb[static_cast<size_t>(y) * _width * 3];
      for (int x = 0; x < _width; ++x) {
        dst[x * 3 + 0] = src[x * 4 + 0];
        dst[x * 3 + 1] = src[x * 4 + 1];
        dst[x * 3 + 2] = src[x * 4 + 2];
      }
    }
    return rgb;
  }

 private:
  void Release() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, _buffers);
    glDeleteFramebuffers(1, &_fbo);
    // GL ignores the name 0 when deleting, so a second Release does no harm.
    _fbo = 0;
    _buffers[0] = _buffers[1] = 0;
  }
  int _width, _height;
  GLuint _fbo = 0;
  GLuint _buffers[2] = {0, 0};
};

void UpdateScreen(const GlWindow& gw) {
  int w = 0, h = 0;
  gw.DrawableSize(w, h);
  // The whole drawable is the safe area. It is measured in pixels, the same space the clicks are
  // converted to.
  Screen::Set(w, h, {0, 0, static_cast<float>(w), static_cast<float>(h)});
}

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The field must start the line and include its colon. For "VmRSS:   5120 kB", atol skips the
    // blanks and stops at the unit, giving 5120. A field that is not found gives 0.
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::char_traits<char>::length(field));
  }
  return 0;
}

// Frames of fixed game time, as many as `seconds` hold (rounded to the nearest frame).
int FramesFor(double seconds) { return static_cast<int>(seconds / Application::kHeadlessFrameSeconds + 0.5); }

}  // namespace

// Must come before SDL starts. Otherwise SDL catches SIGINT and SIGTERM and turns them into quit
// events.
void KeepSignalsForTheApp() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

bool DisplayAvailable() {
  KeepSignalsForTheApp();
  // With none of these set, the answer is no without starting SDL at all.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) return false;
  PreferX11WithoutWayland();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // SDL falls back to drivers that show nothing (offscreen, dummy) when no display answers.
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string name = driver ? driver : "";
  bool ok = SDL_GetNumVideoDisplays() > 0 && name != "offscreen" && name != "dummy" && name != "evdev";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // This ends all of SDL, so the check belongs before a window is opened, not while one is in use.
  SDL_Quit();
  return ok;
}

void ShowErrorBox(const std::string& message) {
  KeepSignalsForTheApp();
  // SDL allows this call without being initialised, so it can also report that a window would not
  // open.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Pelmora", message.c_str(), nullptr);
}

void RunWindow(const WindowOptions& options, WindowSession& session) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  GlWindow gw("Pelmora", options.width, options.height, flags);
  // The swap waits for the display's refresh. The loop has no sleep of its own, so this wait is
  // what paces it.
  SDL_GL_SetSwapInterval(1);
  Renderer renderer(session.fontPath, options.copies);
  AudioOutput audio(options);
  UpdateScreen(gw);

  // The button under the last press, remembered across frames until the release.
  Ref<Button> pressed;
  bool fullscreen = options.fullscreen;
  // Esc shows "Saved" this long, then the window closes; 0 while it is not closing.
  constexpr Uint64 kSavedNoticeMs = 700;
  Uint64 closingAt = 0;
  Uint64 last = SDL_GetPerformanceCounter();
  const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());

  // From window coordinates (y down) to drawable pixels (y up). With a 400x300 window and an
  // 800x600 drawable, (100, 50) becomes (200, 500). The bound of 1 avoids dividing by zero.
  auto pixelOf = [&](int wx, int wy, float& px, float& py) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(gw.window(), &ww, &wh);
    gw.DrawableSize(dw, dh);
    px = static_cast<float>(wx) * static_cast<float>(dw) / static_cast<float>(std::max(1, ww));
    py = static_cast<float>(dh) - static_cast<float>(wy) * static_cast<float>(dh) / static_cast<float>(std::max(1, wh));
  };
  // The layout is built afresh for each press and release, so the hit test sees the UI as it is at
  // that moment.
  auto buttonAt = [&](float px, float py) { return HitTest(BuildUiLayout(Scenes()), px, py); };
  auto press = [&](float px, float py) { pressed = buttonAt(px, py); };
  auto release = [&](float px, float py) {
    Button* b = buttonAt(px, py);
    // A click needs press and release on the same button; sliding off before letting go cancels
    // it.
    if (b && pressed.Get() == b) b->Click();
    pressed.Reset();
  };
  auto key = [&](char k) {
    if (session.pressKey) session.pressKey(k);
  };

  while (!Application::isQuitting()) {
    // Asked once a frame, and ahead of the events, so no further input or game frame runs after a
    // stop.
    if (session.stopRequested && session.stopRequested()) {
      Application::Quit();
      break;
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      int dw = 1, dh = 1;
      gw.DrawableSize(dw, dh);
      switch (ev.type) {
        case SDL_QUIT: Application::Quit(); break;
        case SDL_WINDOWEVENT:
          // Sent for the user's resizing and for size changes made by the program.
          if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreen(gw);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          // SDL also reports touches as mouse events with this id. The finger cases below handle
          // them, and without the test one tap would press twice.
          if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
          float px = 0, py = 0;
          pixelOf(ev.button.x, ev.button.y, px, py);
          if (ev.type == SDL_MOUSEBUTTONDOWN) {
            press(px, py);
          } else {
            release(px, py);
          }
          break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
          // Touch positions are fractions of the window with y down: y 0.25 in a drawable 800 high
          // is pixel 600 from the bottom.
          float px = ev.tfinger.x * static_cast<float>(dw), py = (1.0f - ev.tfinger.y) * static_cast<float>(dh);
          if (ev.type == SDL_FINGERDOWN) {
            press(px, py);
          } else {
            release(px, py);
          }
          break;
        }
        case SDL_KEYDOWN: {
          // Holding space taps at the key's repeat rate, as in the terminal; other keys once.
          if (ev.key.repeat && ev.key.keysym.sym != SDLK_SPACE) break;
          // Keys do nothing while the notice is up, so a second Esc cannot put off the closing.
          if (closingAt != 0) break;
          switch (ev.key.keysym.sym) {
            case SDLK_s: key('S'); break;
            case SDLK_F1: key('H'); break;
            case SDLK_d: key('D'); break;
            case SDLK_i: key('I'); break;
            case SDLK_a: key('A'); break;
            case SDLK_m: key('M'); break;
            case SDLK_c: key('C'); break;
            case SDLK_SPACE: key(' '); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: key('\n'); break;
            case SDLK_F11:
              fullscreen = !fullscreen;
              SDL_SetWindowFullscreen(gw.window(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
              // Done at once, so that events still in the queue are matched against the new size.
              UpdateScreen(gw);
              break;
            case SDLK_ESCAPE:
              // Everything is saved already: nothing to ask, only a word that it is.
              closingAt = SDL_GetTicks64() + kSavedNoticeMs;
              renderer.notice = "Saved";
              break;
            default: break;
          }
          break;
        }
        default: break;
      }
    }
    if (closingAt != 0 && SDL_GetTicks64() >= closingAt) Application::Quit();
    // Quitting may have been asked for by an event or by the deadline; either way no further game
    // frame runs.
    if (Application::isQuitting()) break;
    Uint64 now = SDL_GetPerformanceCounter();
    // A stall (a dragged window, a debugger) counts as one slow frame, not a jump.
    float dt = std::clamp(static_cast<float>(static_cast<double>(now - last) / ticks), 0.0f, 0.1f);
    last = now;
    RunGameFrame(session, dt);
    // The game's own delta time, read after its frame, rather than dt: the particles then keep to
    // the game's clock.
    renderer.Simulate(Scenes(), Time::deltaTime());
    audio.Pump(Scenes());
    int w = 0, h = 0;
    gw.DrawableSize(w, h);
    renderer.Draw(Scenes(), w, h);
    SDL_GL_SwapWindow(gw.window());
  }
}

void RenderScreenshot(const WindowOptions& options, WindowSession& session) {
  // The window is never shown and is there only for its context; the picture's size comes from the
  // off-screen target.
  GlWindow gw("Pelmora", 64, 64, SDL_WINDOW_HIDDEN);
  Renderer renderer(session.fontPath, options.copies);
  OffscreenTarget target(options.width, options.height);
  Screen::Set(options.width, options.height,
              {0, 0, static_cast<float>(options.width), static_cast<float>(options.height)});
  // A screenshotAfter of 0 gives no frames, and the scenes are drawn as they stand.
  int frames = FramesFor(options.screenshotAfter);
  for (int i = 0; i < frames && !Application::isQuitting(); ++i) {
    RunGameFrame(session, Application::kHeadlessFrameSeconds);
    // Only the last state is drawn, but the particles need every step to have built up by then.
    renderer.Simulate(Scenes(), Time::deltaTime());
  }
  renderer.Draw(Scenes(), options.width, options.height);
  glFinish();
  std::vector<unsigned char> rgb = target.ReadRgb();
  // The last argument is the bytes in a row, three for each pixel with no padding. The function
  // returns 0 on failure.
  if (!stbi_write_png(options.screenshotPath.c_str(), options.width, options.height, 3, rgb.data(),
                      options.width * 3)) {
    throw std::runtime_error("cannot write the screenshot " + options.screenshotPath);
  }
}

BenchResult BenchFrames(const WindowOptions& options, WindowSession& session) {
  GlWindow gw("Pelmora", options.width, options.height, 0);
  // No waiting for the display's refresh, which would otherwise be part of the measured times.
  SDL_GL_SetSwapInterval(0);
  Renderer renderer(session.fontPath, options.copies);
  UpdateScreen(gw);
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(options.benchFrames));
  const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
  for (int i = 0; i < options.benchFrames && !Application::isQuitting(); ++i) {
    SDL_Event ev;
    // Events are taken and dropped so that the window system sees a window that responds. This
    // happens before the clock starts.
    while (SDL_PollEvent(&ev)) {}
    Uint64 start = SDL_GetPerformanceCounter();
    RunGameFrame(session, Application::kHeadlessFrameSeconds);
    renderer.Simulate(Scenes(), Time::deltaTime());
    int w = 0, h = 0;
    gw.DrawableSize(w, h);
    renderer.Draw(Scenes(), w, h);
    SDL_GL_SwapWindow(gw.window());
    // Waits for the GPU inside the measured span; without it, drawing still queued would be
    // missing from this frame's time.
    glFinish();
    ms.push_back(static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 / ticks);
  }
  BenchResult r;
  r.frames = static_cast<int>(ms.size());
  gw.DrawableSize(r.width, r.height);
  // Quitting before the first frame leaves no times, and the percentiles keep their initial
  // values.
  if (!ms.empty()) {
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) {
      // The index is rounded down in the sorted times: of 150 frames, p50 is entry 75 and p99
      // entry 148, counted from 0. The bound keeps the index inside the list.
      return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
    };
    r.p50 = pct(0.50);
    r.p99 = pct(0.99);
  }
  r.residentKiB = StatusKiB("VmRSS:");
  // The highest resident size of the process so far, so it includes start-up as well as the
  // frames.
  r.peakResidentKiB = StatusKiB("VmHWM:");
  return r;
}

std::string FormatBench(const BenchResult& r) {
  char line[256];
  // Memory arrives in KiB and is shown in MiB: 262144 prints as 256.0. snprintf cuts a longer line
  // to fit the buffer.
  std::snprintf(line, sizeof line,
                "bench-frames: %d frames at %dx%d: p50 %.2f ms, p99 %.2f ms; resident memory %.1f MiB (peak %.1f MiB)",
                r.frames, r.width, r.height, r.p50, r.p99, static_cast<double>(r.residentKiB) / 1024.0,
                static_cast<double>(r.peakResidentKiB) / 1024.0);
  return line;
}

}  // namespace Pelmora::Render
