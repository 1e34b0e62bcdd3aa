#include <memory>
#include <utility>

#include "app/app.h"
#include "config/config_file.h"
#include "config/config_paths.h"
#include "desktop/installed_fonts.h"
#include "desktop/open_folder.h"
#include "history/history_paths.h"

namespace tomeliq {

std::unique_ptr<App> NewApp() {
  // Without a per-user folder the path stays empty: the defaults load and every save fails.
  std::string path = configFilePath().value_or(std::string());
  LoadedConfig loaded = loadConfigFrom(path);
  return std::make_unique<App>(std::move(path), std::move(loaded.config),
                               DesktopServices{.installedFonts = getInstalledFonts, .openFolder = openFolderInOS},
                               std::make_shared<ReportHistory>(historyDatabasePath()));
}

}  // namespace tomeliq
