#pragma once

// Windows only: the program's own small window for when the page cannot be shown in an Edge
// app window: why, the address to open, and buttons to open it in the browser, copy it, or end.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "util/error.h"

namespace tomeliq {

inline constexpr wchar_t kAddressWindowClass[] = L"jp.brivane.Tomeliq.Address";
// The controls' ids: the address field, and the buttons (their WM_COMMAND ids).
inline constexpr int kAddressFieldId = 100;
inline constexpr int kOpenInBrowserId = 101;
inline constexpr int kCopyAddressId = 102;
inline constexpr int kQuitId = 103;

class AddressWindow {
 public:
  // Shows `message` above `url` in a read-only field, with 「ブラウザーで開く」 (the default
  // browser), 「アドレスをコピー」 and 「終了」. `onQuit` runs on this thread when 終了 or the
  // close box is used; the window stays until it is destroyed.
  [[nodiscard]] static Result<std::unique_ptr<AddressWindow>> show(HINSTANCE instance, const std::string& message,
                                                                   const std::string& url, std::function<void()> onQuit);
  ~AddressWindow();
  AddressWindow(const AddressWindow&) = delete;
  AddressWindow& operator=(const AddressWindow&) = delete;

  void bringForward() const;

 private:
  AddressWindow(std::string url, std::function<void()> onQuit) : url_(std::move(url)), onQuit_(std::move(onQuit)) {}
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void copyAddress() const;

  std::string url_;
  std::function<void()> onQuit_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace tomeliq
