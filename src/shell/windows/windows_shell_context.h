#pragma once

// Windows only: what the program on the user's desktop lends the application.

#include <mutex>

#include "app/shell_context.h"

namespace tomeliq {

class EventHub;

// The system's folder chooser, brought in front of the app window (the browser, another
// process, holds the foreground); the events go to every open page's stream.
class WindowsShellContext final : public ShellContext {
 public:
  explicit WindowsShellContext(EventHub& events) : events_(events) {}

  [[nodiscard]] Result<std::optional<std::string>> chooseFolder(const std::string& title,
                                                                const std::string& startDir) override;
  void postEvent(std::string_view name, std::string_view dataJson) override;

 private:
  EventHub& events_;
  std::mutex chooserMutex_;  // one chooser at a time, as a modal one in a window would be
};

}  // namespace tomeliq
