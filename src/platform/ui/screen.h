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
  static int width() { return _width; }
  // Pixels; 1280 headless.
  static int height() { return _height; }
  // Pixels, bottom-left origin; the whole screen headless.
  static Rect safeArea() { return _safeArea; }
  // width / height.
  static float aspect() { return static_cast<float>(_width) / static_cast<float>(_height); }

  // Front ends call it when the window changes; sizes below 1 pixel are taken as 1.
  static void Set(int width, int height, Rect safeArea);
  // Back to the headless screen (the scene manager's Reset calls it).
  static void Reset();

 private:
  static inline int _width = 720;
  static inline int _height = 1280;
  static inline Rect _safeArea{0, 0, 720, 1280};
};

}  // namespace Pelmora::Platform
