#include "shell/desktop/external_opener.h"

#include <cstdio>

#include "desktop/default_app.h"

namespace tomeliq {

Status openExternally(const std::string& uri) {
  Status opened = openWithDefaultApp(uri, AppOutput::Inherit);
  // Nothing on the page waits for the link; the address is there for the user to open by hand.
  if (!opened && opened.error().is(ErrorKind::notFound)) {
    std::fprintf(stderr, "Tomeliq: このリンクを開くプログラムが見つかりません: %s\n", uri.c_str());
  }
  return opened;
}

}  // namespace tomeliq
