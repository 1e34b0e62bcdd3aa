#pragma once

// Windows only: what the program on the user's desktop lends the application.

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "app/shell_context.h"

namespace tomeliq {

class EventHub;

// The system's folder chooser and save dialog, brought in front of the app window (the
// browser, another process, holds the foreground); the events go to every open page's stream.
class WindowsShellContext final : public ShellContext {
 public:
  explicit WindowsShellContext(EventHub& events) : events_(events) {}

  [[nodiscard]] Result<std::optional<std::string>> chooseFolder(const std::string& title,
                                                                const std::string& startDir) override;
  [[nodiscard]] bool hasSaveDialog() const override { return true; }
  [[nodiscard]] Result<std::optional<std::string>> chooseSaveFile(const std::string& title,
                                                                  const std::string& suggestedName) override;
  void postEvent(std::string_view name, std::string_view dataJson) override;

  // The program is ending: a dialog that is open is cancelled, as if the user had, and one
  // asked for from now on answers "cancelled" at once, so that no call keeps the server
  // waiting on a dialog nobody may be looking at. Any thread, as often as needed.
  void cancelChoosers();

 private:
  // Runs `show` with an owner window in front, one dialog at a time.
  [[nodiscard]] Result<std::optional<std::string>> showDialog(
      const std::function<Result<std::optional<std::string>>(HWND owner)>& show);

  EventHub& events_;
  std::mutex chooserMutex_;  // one chooser at a time, as a modal one in a window would be
  std::atomic<unsigned long> chooserThread_{0};  // the thread that shows one now, or 0
  std::atomic<void*> chooserOwner_{nullptr};
  std::atomic<bool> ending_{false};
};

}  // namespace tomeliq
