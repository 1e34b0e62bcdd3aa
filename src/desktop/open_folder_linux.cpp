/*
 * Makes the folder absolute, turns it into a URI and hands that to openWithDefaultApp, wording a
 * failure with the path it tried.
 */
#include <glib.h>
#include <unistd.h>

#include <cerrno>

#include "desktop/default_app.h"
#include "desktop/open_folder.h"
#include "util/file_io.h"

namespace tomeliq {
namespace {

// The folder as an absolute path, the only kind a file:// address can hold.
Result<std::string> absoluteFolder(const std::string& folder) {
  if (!folder.empty() && folder.front() == '/') return folder;
  std::string cwd(4096, '\0');
  // ERANGE means the buffer is too small, so it doubles (4096, 8192, ...) until the path fits.
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return std::unexpected(fileError("getcwd", folder, errno));
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  if (folder.empty()) return cwd;
  // Only a working folder such as "/" ends in a slash already: "/" and "a" give "/a".
  if (cwd.back() != '/') cwd.push_back('/');
  return cwd + folder;
}

}  // namespace

Status openFolderInOS(const std::string& folder) {
  // c_str() would cut the name at an embedded NUL and a different folder would open.
  if (folder.find('\0') != std::string::npos) return std::unexpected(fileError("open", folder.c_str(), EINVAL));
  const std::string path = TRY(absoluteFolder(folder));
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (uri == nullptr) {
    Error failed{"open " + path + ": " + error->message, ErrorKind::invalidInput};
    g_error_free(error);
    return std::unexpected(std::move(failed));
  }
  Status opened = openWithDefaultApp(uri, AppOutput::Inherit);
  g_free(uri);
  if (opened) return {};
  if (opened.error().is(ErrorKind::notFound)) {
    return fail(ErrorKind::notFound, "このフォルダを開くプログラムが見つかりません: " + path);
  }
  return fail(opened.error().kind, "open " + path + ": " + opened.error().message);
}

}  // namespace tomeliq
