#include <unistd.h>

#include <cerrno>

#include "desktop/open_folder.h"
#include "util/detached_process.h"
#include "util/file_io.h"

namespace tomeliq {
namespace {

// The folder as an absolute path: it then starts with "/", so xdg-open can never take
// it for an option.
Result<std::string> absoluteFolder(const std::string& folder) {
  if (!folder.empty() && folder.front() == '/') return folder;
  std::string cwd(4096, '\0');
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return std::unexpected(fileError("getcwd", folder, errno));
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  if (folder.empty()) return cwd;
  if (cwd.back() != '/') cwd.push_back('/');
  return cwd + folder;
}

}  // namespace

Status openFolderInOS(const std::string& folder) {
  if (folder.find('\0') != std::string::npos) {
    return std::unexpected(fileError("xdg-open", folder.c_str(), EINVAL));
  }
  const std::string path = TRY(absoluteFolder(folder));
  if (int err = startDetached("xdg-open", path, ChildOutput::Inherit); err != 0) {
    return std::unexpected(fileError("xdg-open", path, err));
  }
  return {};
}

}  // namespace tomeliq
