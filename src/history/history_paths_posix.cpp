/*
 * Joins the history file's path onto the XDG data folder; a failed lookup returns first.
 */
#include "history/history_paths.h"
#include "util/paths.h"
#include "util/xdg_dirs.h"

namespace tomeliq {

Result<std::string> historyDatabasePath() {
  return joinPath(TRY(xdgBaseDir("XDG_DATA_HOME", ".local/share")), "Brivane", "history.sqlite3");
}

}  // namespace tomeliq
