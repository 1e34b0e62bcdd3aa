/*
 * Lets a worker thread ask for a folder and sleep until the user has answered. chooseFolder packs
 * the question into a Request and queues it; from then on the UI thread owns it, shows the dialog
 * and frees it in finish(), which wakes the worker through the promise. An empty optional means no
 * folder was chosen, while an error is returned only for a call from the UI thread.
 */
#include "shell/desktop/gtk_folder_chooser.h"

#include <filesystem>
#include <future>

namespace tomeliq {

struct GtkFolderChooser::Request {
  std::shared_ptr<GtkFolderChooser> owner;
  std::string title;
  std::string startDir;
  // Set once, by finish; a second set_value would throw.
  std::promise<std::optional<std::string>> answer;
  GtkFileChooserNative* dialog = nullptr;
};

GtkFolderChooser::GtkFolderChooser(GtkWindow* parent) : uiThread_(std::this_thread::get_id()), parent_(parent) {}

Result<std::optional<std::string>> GtkFolderChooser::chooseFolder(const std::string& title,
                                                                  const std::string& startDir) {
  // Waiting here on the UI thread would wait for ourselves.
  if (std::this_thread::get_id() == uiThread_) return fail("the folder chooser cannot be opened from the window's own thread");

  auto* request = new Request{shared_from_this(), title, startDir, {}, nullptr};
  // The future must be fetched before the request is queued, because finish may delete the request
  // before the next line runs.
  auto answer = request->answer.get_future();
  g_main_context_invoke(nullptr, &GtkFolderChooser::showOnUiThread, request);
  return answer.get();
}

gboolean GtkFolderChooser::showOnUiThread(gpointer data) {
  auto* request = static_cast<Request*>(data);
  GtkFolderChooser& self = *request->owner;
  // One chooser at a time, and none once the window is going away.
  if (self.parent_ == nullptr || self.open_ != nullptr) {
    // Answered at once instead of waiting for the open chooser, so a second worker is not held up
    // by the first.
    self.finish(request, std::nullopt);
    return G_SOURCE_REMOVE;
  }

  request->dialog = gtk_file_chooser_native_new(request->title.c_str(), self.parent_,
                                                GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(request->dialog), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(request->dialog), TRUE);
  if (!request->startDir.empty()) {
    std::error_code ec;
    auto start = std::filesystem::absolute(request->startDir, ec);
    if (!ec) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(request->dialog), start.c_str());
  }
  g_signal_connect(request->dialog, "response", G_CALLBACK(&GtkFolderChooser::onResponse), request);
  // Marks the chooser as busy and gives closeWindow the request to end.
  self.open_ = request;
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(request->dialog));
  return G_SOURCE_REMOVE;
}

void GtkFolderChooser::onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<Request*>(data);
  std::optional<std::string> folder;
  // Cancel, Escape and closing the dialog leave `folder` empty, as does an accepted choice that
  // has no local file name.
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      folder = std::string(name);
      g_free(name);
    }
  }
  request->owner->finish(request, std::move(folder));
}

void GtkFolderChooser::finish(Request* request, std::optional<std::string> folder) {
  if (open_ == request) open_ = nullptr;
  if (request->dialog != nullptr) {
    g_signal_handlers_disconnect_by_data(request->dialog, request);
    g_object_unref(request->dialog);
  }
  // Wakes the worker, which works with its own future and no longer needs the request.
  request->answer.set_value(std::move(folder));
  delete request;
}

void GtkFolderChooser::closeWindow() {
  parent_ = nullptr;
  if (open_ != nullptr) {
    // Copied because finish sets open_ to null.
    Request* request = open_;
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(request->dialog));
    finish(request, std::nullopt);
  }
}

}  // namespace tomeliq
