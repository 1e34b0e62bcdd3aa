/*
 * Finds Edge through the registry and starts it on the page, or hands the page to the default
 * browser when no Edge is found. startAppWindow() asks findEdge() afresh on each call and gives
 * back a process handle only on the Edge path. Bringing the window forward does not use that
 * handle: it searches the desktop's top-level windows by class and title, so it also finds a
 * window that another process opened.
 */
#include <windows.h>
// After windows.h, which these need.
#include <shellapi.h>
#include <shlobj.h>

#include "shell/windows/app_window.h"
#include "shell/windows/edge_command_line.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

constexpr wchar_t kEdgeAppPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";

// Reads the key's unnamed value in two calls, the first for the size in bytes and the second for
// the text. Anything but a plain string counts as absent.
std::optional<std::wstring> defaultValue(HKEY root) {
  DWORD bytes = 0;
  if (RegGetValueW(root, kEdgeAppPath, nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
      bytes < sizeof(wchar_t)) {
    return std::nullopt;
  }
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(root, kEdgeAppPath, nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The size counts the terminating null, which must not stay in the string: a path of 3
  // characters is reported as 8 bytes, makes a string of 4, and is cut back to 3 here.
  value.resize(wcsnlen(value.c_str(), value.size()));
  if (value.empty()) return std::nullopt;
  return value;
}

// Edge's top-level windows are of Chromium's class; an app window's caption is the page's
// title alone, where a tab's window adds the browser's name.
constexpr wchar_t kBrowserWindowClass[] = L"Chrome_WidgetWin_1";
constexpr wchar_t kPageTitle[] = L"Tomeliq";

// EnumWindows callback: TRUE moves on to the next window, FALSE stops at the first match, which is
// stored through `found`.
BOOL CALLBACK pickAppWindow(HWND window, LPARAM found) {
  wchar_t name[64];
  if (!IsWindowVisible(window) || GetClassNameW(window, name, 64) == 0 || wcscmp(name, kBrowserWindowClass) != 0) {
    return TRUE;
  }
  // A title too long for the buffer is cut to 63 characters and so cannot equal the short page
  // title.
  if (GetWindowTextW(window, name, 64) == 0 || wcscmp(name, kPageTitle) != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

bool bringAppWindowForward() {
  HWND window = nullptr;
  // The return value is no guide, since EnumWindows also returns FALSE when the callback stops it;
  // `window` tells whether one was found.
  EnumWindows(pickAppWindow, reinterpret_cast<LPARAM>(&window));
  if (window == nullptr) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
  return true;
}

std::optional<std::string> findEdge() {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    std::optional<std::wstring> path = defaultValue(root);
    // A stale entry (Edge removed, the key left) counts as no Edge.
    if (path && GetFileAttributesW(path->c_str()) != INVALID_FILE_ATTRIBUTES) return toUtf8(*path);
  }
  return std::nullopt;
}

Result<std::string> appWindowProfileDir() {
  PWSTR local = nullptr;
  HRESULT got = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local);
  if (FAILED(got)) {
    // The shell's contract asks for this buffer to be freed whether or not the call succeeded.
    CoTaskMemFree(local);
    return fail("LocalAppData: " + windowsErrorText(static_cast<unsigned long>(got)));
  }
  std::wstring dir = local;
  CoTaskMemFree(local);
  return toUtf8(dir + L"\\Brivane\\Window");
}

Status openInDefaultBrowser(const std::string& url) {
  const std::wstring wide = toWide(url);
  HINSTANCE opened = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Values up to 32 are errors, by ShellExecuteW's own contract.
  if (reinterpret_cast<INT_PTR>(opened) <= 32) return fail("open " + url + ": " + windowsErrorText(GetLastError()));
  return {};
}

Result<AppWindowStart> startAppWindow(const std::string& url, const std::string& profileDir,
                                      const std::function<Status(const std::string& url)>& openDefault) {
  std::optional<std::string> edge = findEdge();
  if (!edge) {
    // An empty `openDefault` means the real browser; a failure of either is passed on, so the
    // message below is given only once the page was opened.
    Status opened = openDefault ? openDefault(url) : openInDefaultBrowser(url);
    if (!opened) return std::unexpected(opened.error());
    return AppWindowStart{nullptr, kNoEdgeMessage};
  }
  const std::wstring program = toWide(*edge);
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::wstring commandLine = toWide(edgeAppWindowCommandLine(*edge, url, profileDir));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return fail(*edge + ": " + windowsErrorText(GetLastError()));
  }
  // Only the process handle is passed on, and the caller must close it; the thread handle has no
  // further use.
  CloseHandle(process.hThread);
  return AppWindowStart{process.hProcess, ""};
}

}  // namespace tomeliq
