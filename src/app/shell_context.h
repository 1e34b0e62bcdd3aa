#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/error.h"

namespace tomeliq {

// What the window shell lends the application: the system's folder chooser and save dialog,
// and the way to tell the page something happened that it did not ask about.
class ShellContext {
 public:
  virtual ~ShellContext() = default;

  // Shows a chooser for folders only, modal to the window, starting at `startDir`.
  // Answers the chosen folder, nothing when the user cancelled, or an error.
  // May be called from any thread; the shell marshals to its UI thread.
  [[nodiscard]] virtual Result<std::optional<std::string>> chooseFolder(const std::string& title,
                                                                        const std::string& startDir) = 0;

  // Whether the shell shows the system's save dialog; a page in a plain browser has none and
  // saves a file as a download instead.
  [[nodiscard]] virtual bool hasSaveDialog() const { return false; }

  // Shows the system's save dialog, modal to the window, with `suggestedName` as the file's
  // name; the dialog itself asks before a name that holds a file is taken. Answers the chosen
  // path, nothing when the user cancelled (or the shell has no such dialog), or an error.
  // May be called from any thread; the shell marshals to its UI thread.
  [[nodiscard]] virtual Result<std::optional<std::string>> chooseSaveFile(const std::string& title,
                                                                          const std::string& suggestedName) {
    (void)title;
    (void)suggestedName;
    return std::optional<std::string>();
  }

  // Hands an event to every page the shell shows; the page's `window.tomeliq.on(name, fn)`
  // functions get `dataJson` parsed. `name` is a plain word ("reports-changed"). Returns at
  // once, from any thread; a page that is not there (yet, or any more) misses it, so an event
  // only tells what to look at again, never the sole copy of anything. A shell without a page
  // ignores it.
  virtual void postEvent(std::string_view name, std::string_view dataJson) {
    (void)name;
    (void)dataJson;
  }
};

}  // namespace tomeliq
