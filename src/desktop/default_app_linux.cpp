#include "desktop/default_app.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

namespace tomeliq {
namespace {

Error launchError(GError* error) {
  // GIO says "not supported" when no application is registered for the type or scheme.
  const bool none = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED);
  Error result{error != nullptr ? error->message : "cannot start a program", none ? ErrorKind::notFound : ErrorKind::io};
  g_clear_error(&error);
  return result;
}

// The desktop application GIO would pick for `uri`, or null with the error.
GAppInfo* defaultAppFor(const std::string& uri, GError** error) {
  gchar* scheme = g_uri_parse_scheme(uri.c_str());
  GAppInfo* app = scheme != nullptr ? g_app_info_get_default_for_uri_scheme(scheme) : nullptr;
  g_free(scheme);
  if (app != nullptr) return app;
  GFile* file = g_file_new_for_uri(uri.c_str());
  app = g_file_query_default_handler(file, nullptr, error);
  g_object_unref(file);
  return app;
}

// Starts a desktop application on `uri` with its output sent to /dev/null.
Status launchQuietly(GDesktopAppInfo* app, const std::string& uri) {
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  GList uris{};
  uris.data = const_cast<char*>(uri.c_str());
  GError* error = nullptr;
  const gboolean started = g_desktop_app_info_launch_uris_as_manager_with_fds(
      app, &uris, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, -1, devNull, devNull, &error);
  if (devNull >= 0) close(devNull);
  if (!started) return std::unexpected(launchError(error));
  return {};
}

}  // namespace

Status openWithDefaultApp(const std::string& uri, AppOutput output) {
  GError* error = nullptr;
  if (output == AppOutput::Discard) {
    GAppInfo* app = defaultAppFor(uri, &error);
    if (app == nullptr) return std::unexpected(launchError(error));
    if (G_IS_DESKTOP_APP_INFO(app)) {
      Status launched = launchQuietly(G_DESKTOP_APP_INFO(app), uri);
      g_object_unref(app);
      return launched;
    }
    g_object_unref(app);  // not a desktop file's program: GIO starts it its own way below
  }
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return std::unexpected(launchError(error));
  return {};
}

}  // namespace tomeliq
