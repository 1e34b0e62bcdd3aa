#include "shell/web/browser_launch.h"

#include "desktop/default_app.h"

namespace tomeliq {

Status openInBrowser(const std::string& url) {
  // Our standard output carries exactly one line; whatever the browser prints goes nowhere.
  return openWithDefaultApp(url, AppOutput::Discard);
}

}  // namespace tomeliq
