// The pelmora executable: the command line of app/, with the window of render/ as the front end
// for playing (only this executable links the window).

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/commands.h"
#include "app/game_session.h"
#include "app/script.h"
#include "app/terminal_front_end.h"
#include "app/window_front_end.h"
#include "render/window.h"
#include "shell/settings_menu_ui.h"

namespace {

using namespace Pelmora;

// The callbacks that Play hands to the window and the other overrides all read `_options`, which
// holds defaults until TakeOptions has parsed the command line.
class Window : public App::WindowFrontEnd {
 public:
  std::vector<std::string> TakeOptions(const std::vector<std::string>& args) override {
    std::vector<std::string> rest;
    try {
      // Arguments that are not window options end up in `rest` and go back to the caller.
      _options = Render::ParseWindowOptions(args, rest);
    } catch (const std::invalid_argument& e) {
      // Rethrown as a usage error, so that a bad window option is reported as the command line's
      // own type of error.
      throw App::UsageError(e.what());
    }
    return rest;
  }

  // The order of the tests decides: headless beats an explicit window or fullscreen, and those two
  // fail without a display instead of falling back. Only when neither is asked for does a missing
  // display give false with a reason.
  bool WantsWindow(std::string& whyNot) override {
    if (_options.headless) return false;
    if (_options.window || _options.fullscreen) {
      if (!Render::DisplayAvailable()) throw App::RunError("--window needs a display, and there is none");
      return true;
    }
    // Screenshots and benchmarks need no display, so this comes before the display test.
    if (InMemory()) return true;
    if (Render::DisplayAvailable()) return true;
    whyNot = "no display for a window";
    return false;
  }

  bool InMemory() const override { return !_options.screenshotPath.empty() || _options.benchFrames > 0; }

  // True only for a screenshot with no other of these options set; adding a benchmark or disabling
  // sound makes it false.
  bool TakesPictureOnly() const override {
    const Render::WindowOptions& o = _options;
    return !o.screenshotPath.empty() && !o.window && !o.fullscreen && !o.headless && !o.disableSound &&
           !o.disableMusic && o.benchFrames == 0;
  }

  std::string Help() const override { return Render::WindowOptionsHelp(); }

  void ShowError(const std::string& message) override { Render::ShowErrorBox("pelmora: " + message); }

  int Play(App::GameSession& session) override {
    Render::WindowSession window;
    // The callbacks hold `session` by reference; `window` is local to this call, so they do not
    // outlive it.
    window.runFrame = [&](float seconds) { session.StepRealTime(seconds); };
    window.stopRequested = [] { return App::StopSignals::requested(); };
    window.pressKey = [&](char key) {
      switch (key) {
        case 'D': session.Click(App::HudButton::AddDragon); break;
        case 'I': session.Click(App::HudButton::Income); break;
        case 'A': session.Click(App::HudButton::Arena); break;
        case 'M': session.Click(App::HudButton::Merge); break;
        case ' ': session.TapBoost(); break;
        case '\n': session.Click(App::HudButton::Play); break;
        case 'C': session.Click(App::HudButton::Collect); break;
        case 'S':
        case 'H':
          // The session may have no settings menu, and then both keys do nothing.
          if (Managers::SettingsMenuUI* menu = session.SettingsMenu()) {
            // S toggles the menu, while H on an open menu goes to the other branch and shows the
            // help.
            if (key == 'S' && menu->open()) {
              menu->Close();
            } else {
              menu->Open();
              if (key == 'H') menu->ShowHelp();
            }
          }
          break;
        default: break;
      }
    };
    // A screenshot is tested first, so it wins when benchmark frames are given too.
    if (!_options.screenshotPath.empty()) {
      Render::RenderScreenshot(_options, window);
      std::printf("pelmora: wrote %s (%dx%d, after %.2f s)\n", _options.screenshotPath.c_str(), _options.width,
                  _options.height, _options.screenshotAfter);
      return App::kExitOk;
    }
    if (_options.benchFrames > 0) {
      std::printf("%s\n", Render::FormatBench(Render::BenchFrames(_options, window)).c_str());
      return App::kExitOk;
    }
    Render::RunWindow(_options, window);
    return App::kExitOk;
  }

 private:
  Render::WindowOptions _options;
};

}  // namespace

int main(int argc, char** argv) {
  // Skips argv[0], the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  Window window;
  return App::RunCommandLine(args, &window);
}
