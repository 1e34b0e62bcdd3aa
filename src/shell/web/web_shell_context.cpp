#include "shell/web/web_shell_context.h"

namespace tomeliq {

Result<std::optional<std::string>> WebShellContext::chooseFolder(const std::string&, const std::string&) {
  return fail(kNoFolderChooserMessage);
}

}  // namespace tomeliq
