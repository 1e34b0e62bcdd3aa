/*
 * Turns a GTK dialog's callback into a blocking call for a worker thread. chooseFolder and
 * chooseSaveFile fill a heap-allocated Request; show() queues it to the default main context and
 * waits on its future, while showOnUiThread, onResponse and finish carry it to its answer on the
 * UI thread. parent_ and open_ are touched on that thread only, so no lock guards them. A queued
 * request must reach finish() exactly once, or its worker waits for ever.
 */
#include "shell/desktop/gtk_file_dialogs.h"

#include <filesystem>
#include <future>

namespace tomeliq {

struct GtkFileDialogs::Request {
  // Keeps the dialogs object alive until the request is answered, however late the UI thread gets
  // to it.
  std::shared_ptr<GtkFileDialogs> owner;
  GtkFileChooserAction action;
  std::string title;
  std::string startDir;       // the folder chooser's
  std::string suggestedName;  // the save dialog's
  std::promise<std::optional<std::string>> answer;
  GtkFileChooserNative* dialog = nullptr;
};

GtkFileDialogs::GtkFileDialogs(GtkWindow* parent) : uiThread_(std::this_thread::get_id()), parent_(parent) {}

Result<std::optional<std::string>> GtkFileDialogs::chooseFolder(const std::string& title, const std::string& startDir) {
  return show(new Request{shared_from_this(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, title, startDir, {}, {}, nullptr});
}

Result<std::optional<std::string>> GtkFileDialogs::chooseSaveFile(const std::string& title,
                                                                  const std::string& suggestedName) {
  return show(new Request{shared_from_this(), GTK_FILE_CHOOSER_ACTION_SAVE, title, {}, suggestedName, {}, nullptr});
}

Result<std::optional<std::string>> GtkFileDialogs::show(Request* request) {
  // Waiting here on the UI thread would wait for ourselves.
  if (std::this_thread::get_id() == uiThread_) {
    delete request;
    return fail("the file dialog cannot be opened from the window's own thread");
  }
  // Taken before the hand-over: once queued, the request may be answered and deleted at any
  // moment, so nothing here touches it again.
  auto answer = request->answer.get_future();
  g_main_context_invoke(nullptr, &GtkFileDialogs::showOnUiThread, request);
  return answer.get();
}

gboolean GtkFileDialogs::showOnUiThread(gpointer data) {
  auto* request = static_cast<Request*>(data);
  GtkFileDialogs& self = *request->owner;
  // One dialog at a time, and none once the window is going away.
  if (self.parent_ == nullptr || self.open_ != nullptr) {
    // The worker sees the same empty answer as for a cancel. `dialog` is still null, so finish has
    // no GTK object to release.
    self.finish(request, std::nullopt);
    return G_SOURCE_REMOVE;
  }

  request->dialog = gtk_file_chooser_native_new(request->title.c_str(), self.parent_, request->action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(request->dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(request->dialog), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (request->action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    gtk_file_chooser_set_current_folder(chooser, documents != nullptr ? documents : g_get_home_dir());
    gtk_file_chooser_set_current_name(chooser, request->suggestedName.c_str());
  } else if (!request->startDir.empty()) {
    std::error_code ec;
    // A relative folder such as "books" is resolved against the process's working directory; if
    // that fails, GTK picks where to start.
    auto start = std::filesystem::absolute(request->startDir, ec);
    if (!ec) gtk_file_chooser_set_current_folder(chooser, start.c_str());
  }
  g_signal_connect(request->dialog, "response", G_CALLBACK(&GtkFileDialogs::onResponse), request);
  self.open_ = request;
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(request->dialog));
  return G_SOURCE_REMOVE;
}

void GtkFileDialogs::onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<Request*>(data);
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = std::string(name);
      g_free(name);
    }
  }
  request->owner->finish(request, std::move(path));
}

void GtkFileDialogs::finish(Request* request, std::optional<std::string> path) {
  // A request refused because another is showing also ends here, and must not clear the other
  // one's slot.
  if (open_ == request) open_ = nullptr;
  if (request->dialog != nullptr) {
    // Disconnected first, so that no late response reaches the request deleted below.
    g_signal_handlers_disconnect_by_data(request->dialog, request);
    g_object_unref(request->dialog);
  }
  request->answer.set_value(std::move(path));
  // Comes last: the request may hold the last reference to this object, so no member may be used
  // afterwards.
  delete request;
}

void GtkFileDialogs::closeWindow() {
  // Cleared before the open dialog ends, so requests still queued are refused when their turn
  // comes.
  parent_ = nullptr;
  if (open_ != nullptr) {
    Request* request = open_;
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(request->dialog));
    finish(request, std::nullopt);
  }
}

}  // namespace tomeliq
