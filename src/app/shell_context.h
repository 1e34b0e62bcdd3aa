#pragma once

#include <optional>
#include <string>

#include "util/error.h"

namespace tomeliq {

// What the window shell lends the application: today only the system folder chooser.
class ShellContext {
 public:
  virtual ~ShellContext() = default;

  // Shows a chooser for folders only, modal to the window, starting at `startDir`.
  // Answers the chosen folder, nothing when the user cancelled, or an error.
  // May be called from any thread; the shell marshals to its UI thread.
  [[nodiscard]] virtual Result<std::optional<std::string>> chooseFolder(const std::string& title,
                                                                        const std::string& startDir) = 0;
};

}  // namespace tomeliq
