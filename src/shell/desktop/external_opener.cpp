#include "shell/desktop/external_opener.h"

#include <cstring>

#include "util/detached_process.h"

namespace tomeliq {

Status openExternally(const std::string& uri) {
  if (int err = startDetached("xdg-open", uri, ChildOutput::Inherit); err != 0) {
    return fail("xdg-open: " + std::string(std::strerror(err)));
  }
  return {};
}

}  // namespace tomeliq
