#include "history/history_paths.h"
#include "util/paths.h"
#include "util/xdg_dirs.h"

namespace tomeliq {

Result<std::string> historyDatabasePath() {
  const auto base = xdgBaseDir("XDG_DATA_HOME", ".local/share");
  if (!base) return std::unexpected(base.error());
  return joinPath(*base, "Brivane", "history.sqlite3");
}

}  // namespace tomeliq
