#pragma once

#include <string>

namespace tomeliq {

// The window the app opens.
struct WindowSettings {
  std::string title = "Tomeliq";
  int width = 1120;
  int height = 760;
  int minWidth = 800;
  int minHeight = 540;
  // Shown, opaque, until the page has drawn.
  unsigned char backgroundRed = 0xF8;
  unsigned char backgroundGreen = 0xFA;
  unsigned char backgroundBlue = 0xFC;
};

}  // namespace tomeliq
