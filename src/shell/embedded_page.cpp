/*
 * Looks a request path up among the compiled-in files by exact, case-sensitive comparison, one
 * after another.
 */
#include "shell/embedded_page.h"

#include "shell/embedded_page_table.h"

namespace tomeliq {

const EmbeddedFile* findEmbeddedFile(std::string_view path) {
  if (path == "/") path = "/index.html";
  for (const EmbeddedFile& file : embeddedPageFiles()) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

}  // namespace tomeliq
