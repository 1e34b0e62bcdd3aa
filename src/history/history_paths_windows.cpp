/*
 * Empty off Windows; there it builds the path under local app data, or returns that lookup's
 * error.
 */
#ifdef _WIN32

#include <string>

#include "history/history_paths.h"
#include "util/local_app_data.h"
#include "util/paths.h"

namespace tomeliq {

Result<std::string> historyDatabasePath() {
  return joinPath(TRY(localAppDataDir()), "Brivane", "history.sqlite3");
}

}  // namespace tomeliq

#endif  // _WIN32
