/*
 * Folder requests get a fixed error whatever their arguments, while events pass straight through
 * to the hub given at construction.
 */
#include "shell/web/web_shell_context.h"

#include "shell/web/event_stream.h"

namespace tomeliq {

Result<std::optional<std::string>> WebShellContext::chooseFolder(const std::string&, const std::string&) {
  return fail(kNoFolderChooserMessage);
}

void WebShellContext::postEvent(std::string_view name, std::string_view dataJson) { events_.publish(name, dataJson); }

}  // namespace tomeliq
