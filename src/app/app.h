#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "app/change_feed.h"
#include "app/shell_context.h"
#include "config/app_config.h"
#include "history/report_history.h"
#include "history/snapshot_records.h"
#include "search/report_search.h"
#include "store/report_store.h"
#include "util/error.h"

namespace tomeliq {

// The desktop operations App reaches outside the data folder with. NewApp fills them with the
// real ones; a test can put its own in so that no file manager is started.
struct DesktopServices {
  std::function<std::vector<std::string>()> installedFonts;
  std::function<Status(const std::string& folder)> openFolder;
};

// What became of a file the page asked to save where the user chooses.
struct ExportOutcome {
  enum class Kind { saved, cancelled, download };
  Kind kind = Kind::cancelled;
  std::string path;  // the file written, when saved
};

// Whether the data folder in force is there (a folder or a link to one).
struct DataDirState {
  std::string dataDir;
  bool exists = false;
};

// The application object: the settings in force, the store over their data folder, and the
// methods the page calls through the bridge. One per process, shared by every call
// thread; every method may run on any thread at the same time as the others.
class App {
 public:
  // Settings already loaded from `configPath` (empty when there is no per-user folder).
  // `history`, when given, keeps the reports' earlier versions across every store App makes.
  App(std::string configPath, AppConfig config, DesktopServices desktop,
      std::shared_ptr<ReportHistory> history = nullptr);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Start-up hook, run once by the window shell on a thread of its own: keeps the shell's
  // context for the folder chooser and creates the data folder when it is the default one or
  // its parent folder is there (a failure is ignored; the operations that need the folder
  // report it). Another missing folder is left missing, and the stores never make it.
  void startup(std::shared_ptr<ShellContext> ctx);

  // From startup on, the data folder, its year folders and the settings file are watched:
  // each settled burst of changes goes to the pages as "reports-changed" {paths, months,
  // everything}, and a settings file written by another process is put in force (and sent as
  // "settings-changed"). The shell calls this before the context it lent goes away.
  void stopWatching();

  // Also called with each burst of report changes, on the watcher's delivery thread.
  void onReportChanges(std::function<void(const FolderChanges&)> listener);

  // The bound methods, under the names the page calls them by.
  [[nodiscard]] AppConfig GetConfig() const;
  // Normalizes, writes config.json and puts the result in force. A data folder other than the
  // one in force must be usable first (checkDataDirUsable: absolute, made, written). Fails,
  // leaving the settings in force and nothing made, when it is not or the file cannot be written.
  [[nodiscard]] Result<AppConfig> SaveConfig(const AppConfig& settings);
  // Puts a new font in force: merged into the settings in force at the moment of the write, so
  // a page holding an older record never sends back fields another page changed since. Fails
  // as SaveConfig does.
  [[nodiscard]] Result<AppConfig> SaveFontSettings(const std::string& fontFamily, std::int64_t fontSize);
  // The chosen folder, the empty text on cancel; the data folder itself before startup.
  [[nodiscard]] Result<std::string> SelectDataDir() const;
  [[nodiscard]] Status OpenDataDir() const;
  // The data folder in force and whether it is there, for the page's bar at start.
  [[nodiscard]] DataDirState GetDataDirState() const;
  // Makes the data folder in force with every missing parent (the bar's 作成する).
  [[nodiscard]] Result<DataDirState> CreateDataDir() const;
  [[nodiscard]] std::vector<std::string> GetSystemFonts() const;
  [[nodiscard]] std::string GetTodayDate() const;
  [[nodiscard]] Result<std::vector<MonthGroup>> ListMonths() const;
  [[nodiscard]] Result<MonthGroup> ListMonth(std::int64_t year, std::int64_t month) const;
  // The store's outline of the listing for the present moment (local time).
  [[nodiscard]] Result<std::vector<YearOutline>> ListMonthOutline() const;
  [[nodiscard]] Result<ReportDocument> OpenOrCreateDaily(const std::string& dateKey) const;
  // The date's report when it has one, else the record it would be created as, with the text it
  // would carry over and no version; creates nothing (a checked save with no version does).
  [[nodiscard]] Result<ReportDocument> ReadCarryOver(const std::string& dateKey) const;
  [[nodiscard]] Result<ReportDocument> OpenOrCreateMonthly(std::int64_t year, std::int64_t month) const;
  [[nodiscard]] Result<ReportDocument> SaveReport(const std::string& type, std::int64_t year, std::int64_t month,
                                                  std::int64_t day, std::string content) const;
  [[nodiscard]] Result<ReportDocument> RenameDailyTitle(std::int64_t year, std::int64_t month, std::int64_t day,
                                                        const std::string& title) const;
  [[nodiscard]] Result<ReportDocument> ChangeReportExt(const std::string& type, std::int64_t year, std::int64_t month,
                                                       std::int64_t day, const std::string& format) const;
  [[nodiscard]] Result<ReportSummary> AppendToMonthly(std::int64_t year, std::int64_t month,
                                                      const std::string& text) const;
  // The daily reports of the period from one date key to another (YYYY-MM-DD, both included),
  // oldest first; see ReportStore::ReadReportRange. A key that is not a date key is refused.
  [[nodiscard]] Result<std::vector<ReportDocument>> ReadReportRange(const std::string& fromKey,
                                                                    const std::string& toKey) const;
  // Saves `content` (UTF-8 text) where the user picks in the shell's save dialog, suggesting
  // `suggestedName`, replacing a file there atomically (the dialog has asked first). Answers
  // `download` without a dialog when the shell has none (a plain browser), so that the page
  // offers the file as a download; a name with a folder in it is refused.
  [[nodiscard]] Result<ExportOutcome> ExportFile(const std::string& suggestedName, const std::string& content) const;
  // Every report holding all terms of `query`, with up to `limit` matching lines.
  [[nodiscard]] Result<SearchResult> SearchReports(const std::string& query, std::int64_t limit) const;

  // The checked writes (ReportStore's ...Checked): each names the report's full path and the
  // version it was based on. A path of the data folder in force, or of one this process had
  // in force before (so edits made there are still saved there after a change of folder),
  // is written only while still that version; any other path is refused.
  [[nodiscard]] Result<CheckedWrite> SaveReportChecked(const std::string& fullPath,
                                                       const std::optional<FileVersion>& version,
                                                       const std::string& content) const;
  [[nodiscard]] Result<CheckedWrite> RenameDailyTitleChecked(const std::string& fullPath,
                                                             const std::optional<FileVersion>& version,
                                                             const std::string& title) const;
  [[nodiscard]] Result<CheckedWrite> ChangeReportExtChecked(const std::string& fullPath,
                                                            const std::optional<FileVersion>& version,
                                                            const std::string& format) const;
  [[nodiscard]] Result<CheckedWrite> AppendToMonthlyChecked(std::int64_t year, std::int64_t month,
                                                            const std::string& fullPath,
                                                            const std::optional<FileVersion>& version,
                                                            const std::string& text) const;
  // The report at the path now (following a rename by another program), nothing when gone.
  [[nodiscard]] Result<std::optional<ReportDocument>> ReadReport(const std::string& fullPath) const;
  // Keeps the losing side of a conflict beside the report; gives the copy's path.
  [[nodiscard]] Result<std::string> SaveConflictCopy(const std::string& fullPath, const std::string& content) const;

  // The report's earlier versions, latest first, each with the lines it differs by from the
  // text now; the newest snapshot is left out while the file holds its text.
  [[nodiscard]] Result<std::vector<SnapshotSummary>> ListSnapshots(const std::string& type, std::int64_t year,
                                                                   std::int64_t month, std::int64_t day) const;
  [[nodiscard]] Result<SnapshotDocument> ReadSnapshot(std::int64_t id) const;
  // Puts the snapshot's text back into the report at `fullPath` through the checked save, based
  // on `version`; the text it replaces is kept as a snapshot first, whatever the pace.
  [[nodiscard]] Result<CheckedWrite> RestoreSnapshot(const std::string& fullPath,
                                                     const std::optional<FileVersion>& version,
                                                     std::int64_t id) const;
  // Reports of the data folder that have a history but no file now, latest first.
  [[nodiscard]] Result<std::vector<DeletedReport>> ListDeletedReports() const;
  // Creates the deleted report again from one of its snapshots, under its old name.
  [[nodiscard]] Result<ReportSummary> RestoreDeletedReport(std::int64_t id) const;
  // The conflict copies kept beside the report, latest first.
  [[nodiscard]] Result<std::vector<ConflictCopy>> ListConflictCopies(const std::string& type, std::int64_t year,
                                                                     std::int64_t month, std::int64_t day) const;
  // The text of a conflict copy of a report of the data folder, as the page shows a report's.
  [[nodiscard]] Result<std::string> ReadConflictCopy(const std::string& fullPath) const;
  // Removes the report's file, its text kept first in the history's deleted reports.
  [[nodiscard]] Status DeleteReport(const std::string& fullPath) const;
  // Why the history cannot be kept now; empty while it works.
  [[nodiscard]] std::string GetHistoryStatus() const;
  // What the history tells the user once (a damaged file set aside); empty when nothing is new.
  [[nodiscard]] std::string TakeHistoryNotice() const;

 private:
  // Whether startup may make the missing folder `dataDir`: the default, or a parent there.
  [[nodiscard]] static bool mayMakeAtStart(const std::string& dataDir);
  // The settings and the store that a call works with, copied together so that a call never
  // sees the settings of one save with the store of another.
  struct Current {
    AppConfig config;
    std::shared_ptr<const ReportStore> store;
  };
  [[nodiscard]] Current current() const;
  // The store whose data folder holds `fullPath`: the one in force or an earlier one.
  [[nodiscard]] Result<std::shared_ptr<const ReportStore>> storeFor(const std::string& fullPath) const;
  // Writes `settings` and puts them in force; saveMutex_ held by the caller.
  [[nodiscard]] Result<AppConfig> storeAndApply(const AppConfig& settings);
  void onFolderChanges(const FolderChanges& changes);
  // Puts settings read from the file in force when another process wrote them.
  void reloadSettings();
  // The settings and their store in force; the folder watched follows. saveMutex_ held.
  void putInForce(const AppConfig& settings);
  // Tells every page the shell shows; nothing before startup.
  void publish(std::string_view name, const std::string& dataJson) const;

  const std::string configPath_;
  const DesktopServices desktop_;
  const std::shared_ptr<ReportHistory> history_;

  mutable std::mutex ctxMutex_;
  std::shared_ptr<ShellContext> ctx_;
  std::unique_ptr<ChangeFeed> feed_;  // under ctxMutex_
  std::vector<std::function<void(const FolderChanges&)>> changeListeners_;  // under ctxMutex_

  std::mutex saveMutex_;  // one SaveConfig at a time, from the file write to the swap
  mutable std::shared_mutex currentMutex_;
  AppConfig config_;
  std::shared_ptr<const ReportStore> store_;
  std::vector<std::shared_ptr<const ReportStore>> earlierStores_;  // data folders in force before

  mutable SearchCache searchCache_;  // the reports and their folded texts, kept between searches
};

// Builds the App for this process: reads the settings file if there is one (a missing, unreadable
// or malformed file gives the defaults, silently) and makes the store over the data folder.
// Writes nothing and cannot fail.
[[nodiscard]] std::unique_ptr<App> NewApp();

}  // namespace tomeliq
