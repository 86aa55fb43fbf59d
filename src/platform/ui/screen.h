#pragma once
// The size of the screen (the window) and the part of it not covered by notches and rounded
// corners. Front ends set it; headless runs keep a portrait phone of 720x1280.

namespace Pelmora::Platform {

class Screen {
 public:
  // Pixels, bottom-left origin.
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
  };

  // Pixels; 720 headless.
  static int width();
  // Pixels; 1280 headless.
  static int height();
  // Pixels, bottom-left origin; the whole screen headless.
  static Rect safeArea();
  // width / height.
  static float aspect();

  // Front ends call it when the window changes; sizes below 1 pixel are taken as 1. The
  // engine's Reset puts the headless screen back.
  static void Set(int width, int height, Rect safeArea);

  // How the player wants the screen drawn, set by the game's settings and read by the front
  // ends and the few game parts that move the picture. The engine's Reset puts them back.
  struct Preferences {
    float hudScale = 1;          // size of the HUD against its default, 0.75..1.5; 1
    bool highContrast = false;   // HUD panels opaque and dark, texts pure white on them; false
    bool reducedMotion = false;  // no screen shake or bob, announcers fade without rising; false
  };
  static const Preferences& preferences();
  // Takes the preferences; a HUD scale outside 0.75..1.5 is clamped into it.
  static void SetPreferences(Preferences preferences);
};

}  // namespace Pelmora::Platform
