#include "shell/desktop/external_opener.h"

#include <glib.h>

namespace tomeliq {

Status openExternally(const std::string& uri) {
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(uri.c_str()), nullptr};
  GError* error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib reaps the child, so no zombie stays.
  if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error)) {
    std::string message = std::string("xdg-open: ") + (error != nullptr ? error->message : "cannot start");
    g_clear_error(&error);
    return fail(message);
  }
  return {};
}

}  // namespace tomeliq
