/*
 * Shows a small fixed-size window with a message, a read-only address and three buttons, and turns
 * clicks into actions. show() makes the object first and passes its pointer through
 * CreateWindowExW, so that windowProc can find it again in the window's user data. The thread that
 * called show() has to run a message loop for the window to respond. It must also be the one that
 * destroys the object, since DestroyWindow works only on the creating thread. Quitting just calls
 * the owner's callback.
 */
#include "shell/windows/address_window.h"

#include "shell/windows/app_window.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 190;
constexpr int kMargin = 16;
constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 30;

// The system's font for messages, which has the Japanese glyphs; the GUI default has not.
HFONT messageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // Null is a usable answer here: addControl then leaves the control with its default font.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

HWND addControl(HWND parent, const wchar_t* kind, const std::wstring& text, DWORD style, int id, int x, int y, int w,
                int h, HFONT font) {
  // For a child window the menu parameter carries the control's id, which WM_COMMAND later brings
  // back in the low word of wParam.
  HWND control = CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (control != nullptr && font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return control;
}

}  // namespace

Result<std::unique_ptr<AddressWindow>> AddressWindow::show(HINSTANCE instance, const std::string& message,
                                                           const std::string& url, std::function<void()> onQuit) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.lpszClassName = kAddressWindowClass;
  // A second window in one run finds the class there already.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return fail("RegisterClassEx: " + windowsErrorText(GetLastError()));
  }
  // Owned from here on, so an early return frees it; window_ is still null then, and the
  // destructor skips DestroyWindow.
  std::unique_ptr<AddressWindow> self(new AddressWindow(url, std::move(onQuit)));
  RECT frame{0, 0, kWidth, kHeight};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // kWidth and kHeight measure the client area that the controls are laid out in; this grows the
  // rectangle by the caption and borders.
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExW(0, kAddressWindowClass, L"Tomeliq", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                self.get());
  if (window == nullptr) return fail("CreateWindowEx: " + windowsErrorText(GetLastError()));
  self->window_ = window;
  self->font_ = messageFont();
  const int inner = kWidth - 2 * kMargin;
  addControl(window, L"STATIC", toWide(message), SS_LEFT, 0, kMargin, kMargin, inner, 56, self->font_);
  addControl(window, L"EDIT", toWide(url), WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, kAddressFieldId, kMargin,
             kMargin + 64, inner, 26, self->font_);
  const int buttonsY = kHeight - kMargin - kButtonHeight;
  // Shares what the three buttons leave over between the two spaces: inner is 540 - 32 = 508, so
  // the gap is (508 - 480) / 2 = 14 and the buttons start at 16, 190 and 364.
  const int gap = (inner - 3 * kButtonWidth) / 2;
  addControl(window, L"BUTTON", L"ブラウザーで開く", BS_DEFPUSHBUTTON | WS_TABSTOP, kOpenInBrowserId, kMargin, buttonsY,
             kButtonWidth, kButtonHeight, self->font_);
  addControl(window, L"BUTTON", L"アドレスをコピー", BS_PUSHBUTTON | WS_TABSTOP, kCopyAddressId,
             kMargin + kButtonWidth + gap, buttonsY, kButtonWidth, kButtonHeight, self->font_);
  addControl(window, L"BUTTON", L"終了", BS_PUSHBUTTON | WS_TABSTOP, kQuitId, kMargin + 2 * (kButtonWidth + gap),
             buttonsY, kButtonWidth, kButtonHeight, self->font_);
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  return self;
}

AddressWindow::~AddressWindow() {
  if (window_ != nullptr) {
    // DestroyWindow sends messages to windowProc before it returns; with the pointer cleared they
    // go to DefWindowProcW and not to an object being torn down.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  // Deleted only after the window, whose controls draw with it.
  if (font_ != nullptr) DeleteObject(font_);
}

void AddressWindow::bringForward() const {
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  SetForegroundWindow(window_);
}

void AddressWindow::copyAddress() const {
  if (!OpenClipboard(window_)) return;
  EmptyClipboard();
  const std::wstring wide = toWide(url_);
  // The extra character is the terminating null that CF_UNICODETEXT requires.
  const SIZE_T bytes = (wide.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = GlobalLock(memory)) {
      CopyMemory(target, wide.c_str(), bytes);
      GlobalUnlock(memory);
      // The clipboard owns the memory once it has taken it.
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

LRESULT CALLBACK AddressWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
  }
  auto* self = reinterpret_cast<AddressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE has stored the pointer.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kOpenInBrowserId: (void)openInDefaultBrowser(self->url_); return 0;
        case kCopyAddressId: self->copyAddress(); return 0;
        case kQuitId: self->onQuit_(); return 0;
        default: break;
      }
      break;
    case WM_CLOSE:
      // Returning without DefWindowProcW matters, as that would destroy the window and leave
      // window_ stale.
      self->onQuit_();  // the window goes with the program
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tomeliq
