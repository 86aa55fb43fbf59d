#pragma once
// Engine side of Screen: its size (part of the engine's state). Only src/platform/ and the
// engine's tests include this header.

#include "platform/ui/screen.h"

namespace Pelmora::Platform {

// The headless screen: a portrait phone of 720x1280 with no notch.
struct ScreenState {
  int width = 720;                         // pixels
  int height = 1280;                       // pixels
  Screen::Rect safeArea{0, 0, 720, 1280};  // pixels, bottom-left origin
  Screen::Preferences preferences;         // the defaults
};

}  // namespace Pelmora::Platform
