/*
 * Carries the page's calls on reports and settings through to a report store over the data folder
 * in force. A call copies what it needs out under a short lock and works on the copy, so a
 * settings change midway neither blocks it nor pulls the store away from under it. New settings,
 * from the page or from the file on disk, are swapped in together with a new store under
 * saveMutex_ and then sent out as an event. Within that lock ctxMutex_ and currentMutex_ are taken
 * one after the other, never nested. Stores of former folders are kept, so a write that names a
 * path still finds its report.
 */
#include "app/app.h"

#include <filesystem>

#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "app/today_date.h"
#include "config/config_file.h"
#include "config/config_json.h"
#include "config/config_paths.h"
#include "config/data_dir_check.h"
#include "store/report_results.h"
#include "util/json_text.h"
#include "util/file_io.h"
#include "util/file_version.h"
#include "util/paths.h"

namespace tomeliq {

namespace {

constexpr const char* kChooserTitle = "日報・月報の保存先フォルダを選択";
constexpr const char* kExportTitle = "日報の書き出し先を選択";

// Goes through std::u8string because a path built from a plain std::string is read in the
// platform's own narrow encoding, which need not be UTF-8.
std::filesystem::path fsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Text(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// A folder itself, not a symbolic link to one.
bool isRealFolder(const std::string& path) {
  // With the error code nothing is thrown: a path that is missing or cannot be looked at just has
  // another type than directory, so the answer is false.
  std::error_code ec;
  return std::filesystem::symlink_status(fsPath(path), ec).type() == std::filesystem::file_type::directory;
}

}  // namespace

// Members are initialized in the order the class declares them, not in the order written here.
// store_ reads config_ and history_, the parameters having been moved from by then, so both must
// stay declared before it.
App::App(std::string configPath, AppConfig config, DesktopServices desktop, std::shared_ptr<ReportHistory> history)
    : configPath_(std::move(configPath)),
      desktop_(std::move(desktop)),
      history_(std::move(history)),
      config_(std::move(config)),
      store_(std::make_shared<const ReportStore>(config_.DataDir, history_, MissingDataDir::createBesideParent)) {}

// The watcher's callback holds `this` and uses members declared after feed_, which would be
// destroyed before it. The feed therefore has to end here, while they all still exist.
App::~App() { stopWatching(); }

App::Current App::current() const {
  // Shared, so calls do not wait for one another; only the swap in putInForce takes this lock
  // alone. The copied pointer keeps the store alive for the call even when it is replaced
  // meanwhile.
  std::shared_lock lock(currentMutex_);
  return Current{config_, store_};
}

void App::startup(std::shared_ptr<ShellContext> ctx) {
  // Read before the move below, which leaves ctx null.
  const bool watch = ctx != nullptr;
  {
    std::lock_guard lock(ctxMutex_);
    ctx_ = std::move(ctx);
  }
  // The default folder, or one whose parent is there, is made now. Any other missing folder
  // is most likely on a drive or a share that is away: the stores write nothing there until
  // the page's bar has the user make it or choose another.
  const Current now = current();
  if (mayMakeAtStart(now.config.DataDir)) (void)makeDirs(now.config.DataDir);
  now.store->sweepLeftoverFiles();
  if (!watch) return;
  // Without a watcher the page still works; it only learns of its own changes.
  auto feed = ChangeFeed::start(now.config.DataDir, configPath_, [this](const FolderChanges& c) { onFolderChanges(c); });
  // feed_ then stays null, which putInForce and stopWatching both allow for.
  if (!feed) return;
  std::lock_guard lock(ctxMutex_);
  feed_ = std::move(*feed);
}

// The lookup answers in two layers: whether it worked, then whether something is there; both must
// hold. With /mnt/share missing, /mnt/share/reports gives false; with /mnt/share there, it gives
// true. The default folder passes without its parent being looked at.
bool App::mayMakeAtStart(const std::string& dataDir) {
  if (cleanPath(dataDir) == cleanPath(defaultDataDir())) return true;
  const auto parent = fileVersionOf(parentDir(cleanPath(dataDir)));
  return parent && *parent;
}

DataDirState App::GetDataDirState() const {
  const std::string dataDir = current().config.DataDir;
  // A lookup that fails counts as not there, like a folder that is missing.
  const auto there = fileVersionOf(dataDir);
  return DataDirState{dataDir, there && *there};
}

Result<DataDirState> App::CreateDataDir() const {
  const std::string dataDir = current().config.DataDir;
  TRY(makeDirs(dataDir));
  return GetDataDirState();
}

void App::stopWatching() {
  // Moving the pointer out leaves feed_ null, so a second call, such as the destructor's after the
  // shell's, does nothing.
  std::unique_ptr<ChangeFeed> feed;
  {
    std::lock_guard lock(ctxMutex_);
    feed = std::move(feed_);
  }
  feed.reset();  // waits for a delivery under way, outside the lock it may take
}

// A listener cannot be taken out again, so what it captures must last as long as the deliveries
// do. A burst already being delivered works on its own copy of the list and may miss a listener
// added now.
void App::onReportChanges(std::function<void(const FolderChanges&)> listener) {
  std::lock_guard lock(ctxMutex_);
  changeListeners_.push_back(std::move(listener));
}

void App::onFolderChanges(const FolderChanges& changes) {
  if (changes.settings) reloadSettings();
  if (changes.paths.empty() && !changes.everything) return;
  std::vector<std::function<void(const FolderChanges&)>> listeners;
  {
    std::lock_guard lock(ctxMutex_);
    // Copied so that the listeners run without the lock; one that leads back to publish or
    // onReportChanges would otherwise block on it.
    listeners = changeListeners_;
  }
  for (const auto& listener : listeners) listener(changes);
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["paths"] = nlohmann::ordered_json::array();
  // A file name on disk can hold bytes that are not UTF-8, on which the JSON library's dump throws
  // by default.
  for (const std::string& path : changes.paths) data["paths"].push_back(toValidUtf8(path));
  data["months"] = changes.months;
  data["everything"] = changes.everything;
  // Each file as it stands once the burst has settled (null: gone), so that a page can tell
  // its own writes, whose versions it holds, from another's without listing the month again.
  data["versions"] = nlohmann::ordered_json::array();
  // One entry for each path, at the same index: when the second of two paths is gone, the versions
  // are [its version, null]. The lookup takes the path as delivered, since the cleaned text may no
  // longer name the file.
  for (const std::string& path : changes.paths) {
    auto version = fileVersionOf(path);
    data["versions"].push_back(version && *version ? toJson(**version) : nlohmann::ordered_json(nullptr));
  }
  publish("reports-changed", dumpJson(data));
}

void App::reloadSettings() {
  // Waits for a save under way. Once the lock is free, that save's settings are in force and the
  // file compares equal, so the process does not answer its own write with a second event.
  std::lock_guard saving(saveMutex_);
  LoadedConfig loaded = loadConfigFrom(configPath_);
  // A file this process just wrote, or one another program left unreadable, changes nothing.
  if (!loaded.status || loaded.config == current().config) return;
  // As at start: the folder is made here too, or its watch could not begin when this process
  // reads the settings before their writer has made it.
  (void)makeDirs(loaded.config.DataDir);
  putInForce(loaded.config);
  publish("settings-changed", dumpJson(configToJson(loaded.config)));
}

void App::putInForce(const AppConfig& settings) {
  // Built before the lock is taken, so readers wait only for the swap.
  auto store = std::make_shared<const ReportStore>(settings.DataDir, history_, MissingDataDir::createBesideParent);
  {
    std::unique_lock lock(currentMutex_);
    // A change that keeps the folder, such as a new font, replaces the store without recording the
    // old one. Going from A to B leaves [A]; going back to A drops A and adds B, leaving [B]. So
    // the list holds no folder twice and not the one in force.
    if (store->dataDir() != store_->dataDir()) {
      std::erase_if(earlierStores_, [&](const auto& s) { return s->dataDir() == store->dataDir(); });
      earlierStores_.push_back(store_);
    }
    config_ = settings;
    store_ = std::move(store);
  }
  std::lock_guard lock(ctxMutex_);
  // Also after a save that made the settings folder: its watch can begin now.
  if (feed_) feed_->retarget(settings.DataDir);
}

AppConfig App::GetConfig() const { return current().config; }

Result<AppConfig> App::SaveConfig(const AppConfig& settings) {
  std::lock_guard saving(saveMutex_);
  return storeAndApply(settings);
}

Result<AppConfig> App::SaveFontSettings(const std::string& fontFamily, std::int64_t fontSize) {
  std::lock_guard saving(saveMutex_);
  // Read after the lock is taken; a save finishing in between would otherwise have its other
  // fields written back to their old values.
  AppConfig merged = current().config;
  merged.FontFamily = fontFamily;
  merged.FontSize = fontSize;
  return storeAndApply(merged);
}

Result<AppConfig> App::storeAndApply(const AppConfig& settings) {
  // A new data folder must work before it is kept; the one in force is left as it is, so that
  // a font can be changed while its folder is away.
  std::vector<std::string> made;
  // Compared in normalized form, so another spelling of the folder in force does not count as a
  // new one.
  if (const std::string dataDir = normalizeConfig(settings).DataDir; dataDir != current().config.DataDir) {
    made = TRY(checkDataDirUsable(dataDir));
  }
  // The file comes first: if it cannot be written, the folders the check made are removed again
  // and nothing in force has changed.
  auto saved = saveConfigTo(configPath_, settings);
  if (!saved) {
    removeMadeFolders(made);
    return saved;
  }
  // The record the save returned, not the argument, since reloadSettings compares the file with
  // what is in force.
  putInForce(*saved);
  // Every page applies them, the one that saved included (it already has them).
  publish("settings-changed", dumpJson(configToJson(*saved)));
  return saved;
}

void App::publish(std::string_view name, const std::string& dataJson) const {
  // The event is posted from a copy, outside the lock, and the copy keeps the context alive until
  // the call returns. With no context the event is dropped.
  std::shared_ptr<ShellContext> ctx;
  {
    std::lock_guard lock(ctxMutex_);
    ctx = ctx_;
  }
  if (ctx) ctx->postEvent(name, dataJson);
}

Result<std::string> App::SelectDataDir() const {
  std::shared_ptr<ShellContext> ctx;
  {
    std::lock_guard lock(ctxMutex_);
    ctx = ctx_;
  }
  const std::string dataDir = current().config.DataDir;
  if (!ctx) return dataDir;
  if (!isRealFolder(dataDir)) return fail(ErrorKind::notFound, "default directory '" + dataDir + "' does not exist");
  std::error_code ec;
  // Made absolute against the process's working directory; if that fails, the chooser gets the
  // path as it stands.
  std::filesystem::path start = std::filesystem::absolute(fsPath(dataDir), ec);
  if (ec) start = fsPath(dataDir);
  return TRY(ctx->chooseFolder(kChooserTitle, utf8Text(start))).value_or(std::string());
}

Status App::OpenDataDir() const {
  const std::string dataDir = current().config.DataDir;
  // Makes the folder whatever its parent, unlike startup: here the user has asked for it.
  TRY(makeDirs(dataDir));
  return desktop_.openFolder(dataDir);
}

std::vector<std::string> App::GetSystemFonts() const { return desktop_.installedFonts(); }

std::string App::GetTodayDate() const { return localDateKey(std::chrono::system_clock::now()); }

Result<std::vector<MonthGroup>> App::ListMonths() const {
  return current().store->ListMonths(std::chrono::system_clock::now());
}

Result<MonthGroup> App::ListMonth(std::int64_t year, std::int64_t month) const {
  return current().store->ListMonth(year, month);
}

Result<std::vector<YearOutline>> App::ListMonthOutline() const {
  return current().store->ListOutline(std::chrono::system_clock::now());
}

Result<ReportDocument> App::OpenOrCreateDaily(const std::string& dateKey) const {
  const DateParts date = TRY(parseDateKey(dateKey));
  // Taken once, so the default title and extension belong to the same save as the store that uses
  // them.
  const Current now = current();
  return now.store->OpenOrCreateDaily(date.year, date.month, date.day, now.config.DefaultTitle,
                                      now.config.DefaultExt);
}

Result<ReportDocument> App::ReadCarryOver(const std::string& dateKey) const {
  const DateParts date = TRY(parseDateKey(dateKey));
  const Current now = current();
  return now.store->ReadCarryOver(date.year, date.month, date.day, now.config.DefaultTitle, now.config.DefaultExt);
}

Result<ReportDocument> App::OpenOrCreateMonthly(std::int64_t year, std::int64_t month) const {
  const Current now = current();
  return now.store->OpenOrCreateMonthly(year, month, now.config.DefaultExt);
}

Result<ReportDocument> App::SaveReport(const std::string& type, std::int64_t year, std::int64_t month, std::int64_t day,
                                       std::string content) const {
  const Current now = current();
  return now.store->SaveReport(type, year, month, day, std::move(content), now.config.DefaultTitle,
                               now.config.DefaultExt);
}

Result<ReportDocument> App::RenameDailyTitle(std::int64_t year, std::int64_t month, std::int64_t day,
                                             const std::string& title) const {
  return current().store->RenameDailyTitle(year, month, day, title);
}

Result<ReportDocument> App::ChangeReportExt(const std::string& type, std::int64_t year, std::int64_t month,
                                            std::int64_t day, const std::string& format) const {
  return current().store->ChangeReportExt(type, year, month, day, format);
}

Result<ReportSummary> App::AppendToMonthly(std::int64_t year, std::int64_t month, const std::string& text) const {
  const Current now = current();
  return now.store->AppendToMonthly(year, month, text, now.config.DefaultExt);
}

Result<SearchResult> App::SearchReports(const std::string& query, std::int64_t limit) const {
  // The temporary returned by current() lives until the end of this statement, which keeps the
  // store alive for the whole search. A reference to it stored beforehand would not.
  return searchReports(searchCache_, *current().store, query, limit);
}

// Asks the store in force first, then the former ones from the latest back. After a change from
// folder A to B, a report still open from A is not known to B's store and is found in A's.
Result<std::shared_ptr<const ReportStore>> App::storeFor(const std::string& fullPath) const {
  std::shared_lock lock(currentMutex_);
  if (store_->summaryOfPath(fullPath)) return store_;
  for (auto it = earlierStores_.rbegin(); it != earlierStores_.rend(); ++it) {
    if ((*it)->summaryOfPath(fullPath)) return *it;
  }
  return notAReportError(fullPath);
}

// The path picks the store, not the settings in force; the version is then checked by that store.
// The same holds for the checked calls below that are given a path.
Result<CheckedWrite> App::SaveReportChecked(const std::string& fullPath, const std::optional<FileVersion>& version,
                                            const std::string& content) const {
  return TRY(storeFor(fullPath))->SaveReportChecked(fullPath, version, content);
}

Result<CheckedWrite> App::RenameDailyTitleChecked(const std::string& fullPath, const std::optional<FileVersion>& version,
                                                  const std::string& title) const {
  return TRY(storeFor(fullPath))->RenameDailyTitleChecked(fullPath, version, title);
}

Result<CheckedWrite> App::ChangeReportExtChecked(const std::string& fullPath, const std::optional<FileVersion>& version,
                                                 const std::string& format) const {
  return TRY(storeFor(fullPath))->ChangeReportExtChecked(fullPath, version, format);
}

Result<CheckedWrite> App::AppendToMonthlyChecked(std::int64_t year, std::int64_t month, const std::string& fullPath,
                                                 const std::optional<FileVersion>& version,
                                                 const std::string& text) const {
  const Current now = current();
  // A month with no monthly report yet gets one in the folder in force.
  if (fullPath.empty()) return now.store->AppendToMonthlyChecked(year, month, fullPath, version, text, now.config.DefaultExt);
  // The store may be a former one, while the default extension is the one in force.
  return TRY(storeFor(fullPath))->AppendToMonthlyChecked(year, month, fullPath, version, text, now.config.DefaultExt);
}

Result<std::vector<ReportDocument>> App::ReadReportRange(const std::string& fromKey, const std::string& toKey) const {
  const DateParts from = TRY(parseDateKey(fromKey));
  // Both keys are parsed before the store is asked, so a bad second key reads nothing.
  const DateParts to = TRY(parseDateKey(toKey));
  return current().store->ReadReportRange(from, to);
}

Result<ExportOutcome> App::ExportFile(const std::string& suggestedName, const std::string& content) const {
  // Both separators are refused on every platform: "2024/05.md" and "2024\05.md" fail here,
  // "2024-05.md" goes on.
  if (suggestedName.empty() || suggestedName.find_first_of("/\\") != std::string::npos) {
    return fail(ErrorKind::invalidInput, "書き出すファイルの名前が正しくありません: " + suggestedName);
  }
  // Copied out because the dialog can stay open for as long as the user likes, and publish needs
  // the same lock for every event.
  std::shared_ptr<ShellContext> ctx;
  {
    std::lock_guard lock(ctxMutex_);
    ctx = ctx_;
  }
  if (!ctx || !ctx->hasSaveDialog()) return ExportOutcome{ExportOutcome::Kind::download, {}};
  const std::optional<std::string> chosen = TRY(ctx->chooseSaveFile(kExportTitle, suggestedName));
  if (!chosen) return ExportOutcome{ExportOutcome::Kind::cancelled, {}};
  // A failed write returns its error here, so `saved` is answered only once the file is in place.
  TRY(writeFileAtomic(*chosen, content));
  return ExportOutcome{ExportOutcome::Kind::saved, *chosen};
}

Result<std::optional<ReportDocument>> App::ReadReport(const std::string& fullPath) const {
  // A path that no store knows is an error, while a known report that is gone is an empty answer;
  // callers have to tell the two apart.
  return TRY(storeFor(fullPath))->readReportAt(fullPath);
}

Result<std::string> App::SaveConflictCopy(const std::string& fullPath, const std::string& content) const {
  // Uses the store that knows the report, so the copy lands beside it even after a change of
  // folder.
  return TRY(storeFor(fullPath))->SaveConflictCopy(fullPath, content, std::chrono::system_clock::now());
}

}  // namespace tomeliq
