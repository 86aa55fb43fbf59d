#pragma once
// The window's command-line options, in the convention of Linux games. The app's own parser
// takes what is left.

#include <string>
#include <vector>

#include "render/renderer.h"

namespace Pelmora::Render {

struct WindowOptions {
  bool window = false;         // --window: insist on a window (fail when there is no display); false
  bool fullscreen = false;     // --fullscreen: start full screen (F11 switches); false
  bool headless = false;       // --headless: the terminal front end, no window; false
  int width = 720;             // --size WxH: window or picture width, pixels; 720
  int height = 1280;           // --size WxH: window or picture height, pixels; 1280
  bool sizeGiven = false;      // whether --size was on the command line; false
  bool disableSound = false;   // --disable-sound: mute effects for this run; saved switch untouched
  bool disableMusic = false;   // --disable-music: mute music for this run; saved switch untouched
  std::string screenshotPath;  // --screenshot FILE: render, write this PNG and exit; empty = off
  double screenshotAfter = 0;  // --after SECONDS: game seconds rendered before the picture; 0
  int benchFrames = 0;         // --bench-frames N: run N frames, report frame times; 0 = off
  // Not on the command line: how shapes' copies are drawn (the browser build's is Batched).
  CopyDrawing copies = CopyDrawing::Instanced;
};

// Takes the window's options out of `args` (program name excluded) and returns them; every
// other argument is appended to `rest` in its order. A bad option throws std::invalid_argument
// whose message names the option and what is wrong with it.
WindowOptions ParseWindowOptions(const std::vector<std::string>& args, std::vector<std::string>& rest);

// The options' lines for --help.
const char* WindowOptionsHelp();

}  // namespace Pelmora::Render
