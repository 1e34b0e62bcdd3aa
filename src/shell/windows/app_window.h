#pragma once

// Windows only: the page in an app window of Microsoft Edge, or in the default browser.

#include <functional>
#include <optional>
#include <string>

#include "util/error.h"

namespace tomeliq {

// Edge's program as the registry's App Paths give it, the user's (HKCU) before the machine's
// (HKLM); nothing when neither names one.
[[nodiscard]] std::optional<std::string> findEdge();

// <LocalAppData>\Brivane\Window: the app window's own profile, which keeps the page, and the
// token in its history, out of the user's browser profile.
[[nodiscard]] Result<std::string> appWindowProfileDir();

// How the page was opened.
struct AppWindowStart {
  void* edgeProcess = nullptr;  // the Edge process started, for the caller to watch and close
  std::string message;          // for the user when the page went to the default browser instead
};

// Opens `url` in an Edge app window on `profileDir`; without Edge, hands it to `openDefault`
// (the default browser through ShellExecuteW unless a test gives another) and says so.
[[nodiscard]] Result<AppWindowStart> startAppWindow(
    const std::string& url, const std::string& profileDir,
    const std::function<Status(const std::string& url)>& openDefault = nullptr);

// Brings an open app window of the page (an Edge window titled as the page is) to the front,
// restoring it when minimised: false when there is none.
[[nodiscard]] bool bringAppWindowForward();

// The default browser through ShellExecuteW.
[[nodiscard]] Status openInDefaultBrowser(const std::string& url);

}  // namespace tomeliq
