#include "shell/web/browser_launch.h"

#include <cstring>

#include "util/detached_process.h"

namespace tomeliq {

Status openInBrowser(const std::string& url) {
  // Our standard output carries exactly one line; whatever the opener prints goes nowhere.
  if (int err = startDetached("xdg-open", url, ChildOutput::Discard); err != 0) {
    return fail("start xdg-open: " + std::string(std::strerror(err)));
  }
  return {};
}

}  // namespace tomeliq
