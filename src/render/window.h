#pragma once
// The windowed front end: SDL2 + OpenGL 3.3, the game's scene drawn read-only, clicks and
// taps turned into Button::Click, keys into the HUD's buttons, the audio sources into sound.
// The app loads the game first (the scene manager's active scene); these calls only run frames
// of it, draw it and feed it input.

#include <functional>
#include <string>

#include "render/font.h"
#include "render/window_options.h"

namespace Pelmora::Render {

struct WindowSession {
  // Runs one frame of the game that lasted `seconds`; empty runs the engine's frame.
  std::function<void(float seconds)> runFrame;
  // A game key was pressed: 'D' add dragon, 'I' income, 'A' arena, 'M' merge, ' ' boost tap
  // (again at the key's repeat rate while held), '\n' play, 'S' settings, 'H' help (F1). The
  // app clicks the HUD button it stands for. Empty: keys other than F11 (full screen) and Esc
  // (quit, after "Saved" for a moment) do nothing.
  std::function<void(char key)> pressKey;
  // Whether the process was asked to stop (SIGINT, SIGTERM): the game quits at the next frame.
  // SDL's own signal handlers stay off, so the app's are the ones that hear them. Empty: never.
  std::function<bool()> stopRequested;
  // The TrueType font of every text; DejaVu Sans Bold of fonts-dejavu-core.
  std::string fontPath = kDefaultFontPath;
};

struct BenchResult {
  int frames = 0;             // frames measured
  int width = 0, height = 0;  // pixels
  double p50 = 0, p99 = 0;    // milliseconds per frame (game frame, drawing and swap)
  long residentKiB = 0;       // resident memory at the end, KiB
  long peakResidentKiB = 0;   // the most resident memory of the run, KiB
};

// Whether a window can be shown here: SDL finds a display that is not one of its invisible
// stand-ins (offscreen, dummy).
bool DisplayAvailable();
// Tells SDL to leave SIGINT and SIGTERM to the app; every SDL start here calls it first.
void KeepSignalsForTheApp();

// Shows `message` in a message box of its own (no game window needed) and waits for the player
// to close it; does nothing where no box can be shown.
void ShowErrorBox(const std::string& message);

// Plays the game in a window until Esc, the window's close button or the game quits.
// Throws std::runtime_error when no window can be opened or the font is missing.
void RunWindow(const WindowOptions& options, WindowSession& session);

// Plays options.screenshotAfter seconds at fixed 1/60 s frames off screen, at options.width x
// options.height, then writes the picture as a PNG to options.screenshotPath. Throws
// std::runtime_error saying what failed.
void RenderScreenshot(const WindowOptions& options, WindowSession& session);

// Plays options.benchFrames frames at fixed 1/60 s game steps as fast as it can draw them
// (no vertical sync) in a window of options.width x options.height, measuring each.
BenchResult BenchFrames(const WindowOptions& options, WindowSession& session);
// One line: frames, size, p50 and p99 in ms, resident memory in MiB.
std::string FormatBench(const BenchResult& result);

}  // namespace Pelmora::Render
