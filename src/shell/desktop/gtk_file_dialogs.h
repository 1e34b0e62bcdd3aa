#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "util/error.h"

namespace tomeliq {

// GTK's native file dialogs (the folder chooser, the save dialog), modal to the app's window,
// one at a time. Calls come from worker threads; a dialog always runs on the UI thread while
// the calling worker waits.
class GtkFileDialogs final : public std::enable_shared_from_this<GtkFileDialogs> {
 public:
  // Made on the UI thread, which it remembers.
  explicit GtkFileDialogs(GtkWindow* parent);

  [[nodiscard]] Result<std::optional<std::string>> chooseFolder(const std::string& title, const std::string& startDir);
  // Opens in the user's documents folder with `suggestedName` typed in; GTK asks before a
  // name that holds a file is taken.
  [[nodiscard]] Result<std::optional<std::string>> chooseSaveFile(const std::string& title,
                                                                  const std::string& suggestedName);

  // UI thread, when the window begins to close: an open dialog ends as cancelled and later
  // requests are answered as cancelled without showing anything.
  void closeWindow();

 private:
  struct Request;
  [[nodiscard]] Result<std::optional<std::string>> show(Request* request);
  static gboolean showOnUiThread(gpointer data);
  static void onResponse(GtkNativeDialog* dialog, gint response, gpointer data);
  void finish(Request* request, std::optional<std::string> path);

  const std::thread::id uiThread_;
  GtkWindow* parent_;         // UI thread only; null once the window is closing
  Request* open_ = nullptr;   // UI thread only
};

}  // namespace tomeliq
