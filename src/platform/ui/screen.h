#pragma once
// The screen the game is drawn on: its size and the part of it that notches and rounded corners
// leave free. The front end sets them; headless runs keep a 720 x 1280 portrait phone screen
// that is safe all over.

namespace Pelmora::Platform {

class Screen {
 public:
  Screen() = delete;

  // A rectangle in pixels, from the bottom-left corner of the screen.
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
  };

  static constexpr int kHeadlessWidth = 720;    // pixels
  static constexpr int kHeadlessHeight = 1280;  // pixels

  // Pixels; 720 headless.
  static int width() { return _width; }
  // Pixels; 1280 headless.
  static int height() { return _height; }
  // Pixels, bottom-left origin; the whole screen headless.
  static Rect safeArea() { return _safeArea; }
  // width / height; 0.5625 headless.
  static float aspect();

  // Front end side: the window's size and safe area. Throws std::invalid_argument for a size
  // that is not positive.
  static void Set(int width, int height, Rect safeArea);
  // Back to the headless screen (the scene manager's Reset calls it).
  static void Reset();

 private:
  static inline int _width = kHeadlessWidth;
  static inline int _height = kHeadlessHeight;
  static inline Rect _safeArea{0, 0, kHeadlessWidth, kHeadlessHeight};
};

}  // namespace Pelmora::Platform
