/*
 * Carries events from worker threads to the page, and forwards the application's dialog requests
 * to GtkFileDialogs. post() copies an event into a Pending and queues it; deliverOnUiThread later
 * passes it to the page's script. view_ is read and cleared on the UI thread only, so it needs no
 * lock.
 */
#include "shell/desktop/page_events.h"

#include "shell/desktop/bridge_script.h"
#include "shell/desktop/gtk_file_dialogs.h"

namespace tomeliq {

struct PageEvents::Pending {
  // Keeps the target alive while the event waits in the queue, even if the window has let go of
  // it.
  std::shared_ptr<PageEvents> target;
  std::string name;
  std::string data;
};

void PageEvents::post(std::string_view name, std::string_view dataJson) {
  auto* pending = new Pending{shared_from_this(), std::string(name), std::string(dataJson)};
  // Sources of one priority run in the order they were added, so events keep their order.
  g_main_context_invoke(nullptr, &PageEvents::deliverOnUiThread, pending);
}

gboolean PageEvents::deliverOnUiThread(gpointer data) {
  // Takes ownership back, so the event is freed on every way out, also when it is dropped.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  // Looked up at delivery, not in post(): the view may have been detached while the event was
  // queued.
  WebKitWebView* view = pending->target->view_;
  if (view == nullptr) return G_SOURCE_REMOVE;
  // Passed as arguments, never pasted into the script's text.
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "name", "s", pending->name.c_str());
  g_variant_dict_insert(&arguments, "data", "s", pending->data.c_str());
  static const std::string body = deliverEventCallBody();
  // The call consumes the dictionary's floating variant, so nothing is left to free. With no
  // callback given, the script's result and its errors go unreported.
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, g_variant_dict_end(&arguments), nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
  return G_SOURCE_REMOVE;
}

Result<std::optional<std::string>> DesktopShellContext::chooseFolder(const std::string& title,
                                                                     const std::string& startDir) {
  return dialogs_->chooseFolder(title, startDir);
}

Result<std::optional<std::string>> DesktopShellContext::chooseSaveFile(const std::string& title,
                                                                       const std::string& suggestedName) {
  return dialogs_->chooseSaveFile(title, suggestedName);
}

}  // namespace tomeliq
