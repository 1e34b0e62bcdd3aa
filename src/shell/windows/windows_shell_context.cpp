#include "shell/windows/windows_shell_context.h"

#include <windows.h>

#include "desktop/folder_chooser_windows.h"
#include "desktop/save_dialog_windows.h"
#include "shell/web/event_stream.h"

namespace tomeliq {
namespace {

constexpr wchar_t kChooserOwnerClass[] = L"jp.brivane.Tomeliq.ChooserOwner";

// An invisible window over the middle of the window in front (the app window, where the
// user just clicked), made the foreground window, so that the chooser it owns opens in front
// of the browser and centred on it. Windows lets a background process take the foreground
// only through the input of the thread that has it.
class ChooserOwner {
 public:
  ChooserOwner() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kChooserOwnerClass;
    RegisterClassExW(&windowClass);  // fails harmlessly once registered

    HWND front = GetForegroundWindow();
    RECT area{};
    if (front == nullptr || !GetWindowRect(front, &area)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int x = (area.left + area.right) / 2;
    const int y = (area.top + area.bottom) / 2;
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kChooserOwnerClass, L"Tomeliq", WS_POPUP, x, y, 0, 0, nullptr,
                              nullptr, instance, nullptr);
    if (window_ == nullptr) return;
    ShowWindow(window_, SW_SHOWNA);

    const DWORD self = GetCurrentThreadId();
    const DWORD frontThread = front == nullptr ? 0 : GetWindowThreadProcessId(front, nullptr);
    const bool attached = frontThread != 0 && frontThread != self && AttachThreadInput(self, frontThread, TRUE);
    SetForegroundWindow(window_);
    BringWindowToTop(window_);
    if (attached) AttachThreadInput(self, frontThread, FALSE);
  }
  ~ChooserOwner() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  ChooserOwner(const ChooserOwner&) = delete;
  ChooserOwner& operator=(const ChooserOwner&) = delete;

  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

}  // namespace

Result<std::optional<std::string>> WindowsShellContext::showDialog(
    const std::function<Result<std::optional<std::string>>(HWND owner)>& show) {
  std::lock_guard lock(chooserMutex_);
  if (ending_) return std::optional<std::string>();
  // The call's own thread shows the dialog: it runs its own message loop while it is open.
  ChooserOwner owner;
  chooserOwner_ = owner.window();
  chooserThread_ = GetCurrentThreadId();
  Result<std::optional<std::string>> chosen = show(owner.window());
  chooserThread_ = 0;
  chooserOwner_ = nullptr;
  if (ending_) return std::optional<std::string>();
  return chosen;
}

Result<std::optional<std::string>> WindowsShellContext::chooseFolder(const std::string& title,
                                                                     const std::string& startDir) {
  return showDialog([&](HWND owner) { return showFolderChooser(owner, title, startDir); });
}

Result<std::optional<std::string>> WindowsShellContext::chooseSaveFile(const std::string& title,
                                                                       const std::string& suggestedName) {
  return showDialog([&](HWND owner) { return showSaveDialog(owner, title, suggestedName); });
}

void WindowsShellContext::cancelChoosers() {
  ending_ = true;
  const DWORD thread = chooserThread_;
  if (thread == 0) return;
  // The chooser's windows, all but the owner, are closed as its Cancel button would.
  struct Close {
    HWND owner;
  } close{static_cast<HWND>(chooserOwner_.load())};
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM param) -> BOOL {
        if (window != reinterpret_cast<Close*>(param)->owner) PostMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&close));
}

void WindowsShellContext::postEvent(std::string_view name, std::string_view dataJson) {
  events_.publish(name, dataJson);
}

}  // namespace tomeliq
