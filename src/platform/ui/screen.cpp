#include "platform/ui/screen.h"

#include <stdexcept>
#include <string>

namespace Pelmora::Platform {

float Screen::aspect() { return static_cast<float>(_width) / static_cast<float>(_height); }

void Screen::Set(int width, int height, Rect safeArea) {
  if (width <= 0 || height <= 0) {
    throw std::invalid_argument("Screen::Set: the size " + std::to_string(width) + " x " + std::to_string(height) +
                                " is not positive");
  }
  _width = width;
  _height = height;
  _safeArea = safeArea;
}

void Screen::Reset() {
  _width = kHeadlessWidth;
  _height = kHeadlessHeight;
  _safeArea = {0, 0, kHeadlessWidth, kHeadlessHeight};
}

}  // namespace Pelmora::Platform
