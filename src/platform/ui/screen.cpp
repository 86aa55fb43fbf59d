#include "platform/ui/screen.h"

namespace Pelmora::Platform {

void Screen::Set(int width, int height, Rect safeArea) {
  _width = width < 1 ? 1 : width;
  _height = height < 1 ? 1 : height;
  _safeArea = safeArea;
}

void Screen::Reset() { Set(720, 1280, {0, 0, 720, 1280}); }

}  // namespace Pelmora::Platform
