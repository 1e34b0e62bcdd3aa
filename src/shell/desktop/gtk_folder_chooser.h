#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/shell_context.h"

namespace tomeliq {

// GTK's native folder chooser, modal to the app's window. Calls come from worker threads;
// the dialog itself always runs on the UI thread while the calling worker waits.
class GtkFolderChooser final : public ShellContext, public std::enable_shared_from_this<GtkFolderChooser> {
 public:
  // Made on the UI thread, which it remembers.
  explicit GtkFolderChooser(GtkWindow* parent);

  [[nodiscard]] Result<std::optional<std::string>> chooseFolder(const std::string& title,
                                                                const std::string& startDir) override;

  // UI thread, when the window begins to close: an open chooser ends as cancelled and
  // later requests are answered as cancelled without showing anything.
  void closeWindow();

 private:
  struct Request;
  static gboolean showOnUiThread(gpointer data);
  static void onResponse(GtkNativeDialog* dialog, gint response, gpointer data);
  void finish(Request* request, std::optional<std::string> folder);

  const std::thread::id uiThread_;
  GtkWindow* parent_;         // UI thread only; null once the window is closing
  Request* open_ = nullptr;   // UI thread only
};

}  // namespace tomeliq
