#pragma once

#include <string>

namespace tomeliq {

// The window the app opens.
struct WindowSettings {
  std::string title = "Tomeliq";
  // The window's identity, by which the desktop finds its menu entry (jp.brivane.Tomeliq.desktop)
  // and icon: the application id on the session bus, the icon's theme name and the X11 class.
  std::string applicationId = "jp.brivane.Tomeliq";
  std::string iconName = "jp.brivane.Tomeliq";
  std::string programName = "tomeliq";
  std::string windowClass = "Tomeliq";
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
