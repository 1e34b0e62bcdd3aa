#include "search/report_index.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <type_traits>
#include <unordered_map>

#include "search/parallel_for.h"
#include "search/report_text.h"
#include "search/text_arena.h"
#include "search/text_fold.h"
#include "util/folder_files.h"

namespace tomeliq {

namespace {

// Below this many files for each extra thread, the threads cost more than they save.
constexpr std::size_t kFilesPerThread = 256;

// What a thread's buffers keep between reports at most.
constexpr std::size_t kKeptBufferBytes = 1 << 20;

// Kept in the storage's blocks, which are freed without running destructors.
static_assert(std::is_trivially_destructible_v<IndexedReport>);

// What each thread builds with: the file's bytes, its folded parts and the storage they end
// up in, reused for every report.
struct Builder {
  std::string bytes;
  FoldedReport::Parts body;
  TextArena arena;
};

// Report `i`'s full path, in a buffer each thread keeps: a refresh looks at thousands of
// files and makes no string for each. Valid until the thread's next call.
const std::string& pathText(const SearchedReports& reports, std::size_t i) {
  thread_local std::string buffer;
  reports.fullPath(i, buffer);
  return buffer;
}

Builder& threadBuilder() {
  thread_local Builder builder;
  return builder;
}

// The folders of a list's reports, each opened when the first of its files is looked at.
class ReportFolders {
 public:
  explicit ReportFolders(const SearchedReports& reports) : reports_(reports), folders_(reports.folderCount()) {}

  // The folder of report `i`.
  const FolderFiles& of(std::size_t i) {
    const std::size_t f = reports_.folderOf(i);
    Folder& folder = folders_[f];
    std::call_once(folder.once, [&] { folder.files = std::make_unique<FolderFiles>(std::string(reports_.folder(f))); });
    return *folder.files;
  }

 private:
  struct Folder {
    std::once_flag once;
    std::unique_ptr<FolderFiles> files;
  };
  const SearchedReports& reports_;
  std::vector<Folder> folders_;
};

// Reads and folds one report. The version is taken from the open file before the read: a
// write in between shows as a newer version next time, never as old bytes kept under a new
// version.
std::shared_ptr<const IndexedReport> indexed(std::string_view path, std::string_view title, const FolderFiles& folder,
                                             std::int64_t now) {
  Builder& b = threadBuilder();
  const auto version = folder.read(path, b.bytes);
  if (!version) return nullptr;
  // Checked while folded: only a file that is not UTF-8 is decoded first.
  if (!b.body.foldValid(b.bytes)) (void)b.body.foldValid(searchableText(b.bytes));
  const std::string foldedTitle = foldedText(searchableText(std::string(title)));
  static_assert(sizeof(IndexedReport) % alignof(FoldedReport::Stretch) == 0);
  const std::size_t bodyBytes = b.body.placedBytes();
  std::shared_ptr<const void> owner;
  auto* at = static_cast<std::byte*>(b.arena.allocate(sizeof(IndexedReport) + bodyBytes + foldedTitle.size(),
                                                      alignof(IndexedReport), owner));
  auto* entry = new (at) IndexedReport;
  entry->version = *version;
  entry->settled = isSettled(*version, now);
  entry->titleSize = static_cast<std::uint32_t>(foldedTitle.size());
  (void)b.body.place(at + sizeof(IndexedReport));
  std::copy(foldedTitle.begin(), foldedTitle.end(), reinterpret_cast<char*>(at + sizeof(IndexedReport) + bodyBytes));
  // The buffers stay with the thread for the next report, but not the size of a rare huge one.
  if (b.bytes.size() > kKeptBufferBytes) {
    b.bytes = {};
    b.body = {};
  }
  return std::shared_ptr<const IndexedReport>(std::move(owner), entry);
}

}  // namespace

IndexedReports ReportIndex::refresh(const ReportList& list, const ReportWatch::Changes& changes) {
  std::lock_guard lock(mutex_);
  // Told nothing happened to the same list, every entry settled: nothing to do at all.
  if (changes.active && changes.files.empty() && list == list_ && allSettled_) return entries_;
  const SearchedReports& reports = *list;
  // What each report had: by position while the list is the same, else by path.
  IndexedReports known(reports.size());
  if (list == list_) {
    known = entries_;
  } else if (list_) {
    // By folder, then by name, as both lists keep their paths.
    std::unordered_map<std::string_view, std::unordered_map<std::string_view, const std::shared_ptr<const IndexedReport>*>>
        byPath;
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      if (entries_[k]) byPath[list_->folder(list_->folderOf(k))].emplace(list_->fileName(k), &entries_[k]);
    }
    for (std::size_t i = 0; i < reports.size(); ++i) {
      auto folder = byPath.find(reports.folder(reports.folderOf(i)));
      if (folder == byPath.end()) continue;
      auto it = folder->second.find(reports.fileName(i));
      if (it != folder->second.end()) known[i] = *it->second;
    }
  }
  const std::int64_t now = fileClockNowNs();
  ReportFolders folders(reports);
  IndexedReports current(reports.size());
  std::atomic<std::size_t> built{0};
  parallelFor(reports.size(), kFilesPerThread, 64, [&](std::size_t i) {
    const auto& old = known[i];
    const std::string& path = pathText(reports, i);
    const bool written = changes.active && changes.files.contains(path);
    if (old && old->settled && !written) {
      // Told nothing happened to it: not even a look at the file.
      if (changes.active) {
        current[i] = old;
        return;
      }
      const auto version = folders.of(i).versionOf(path);
      if (!version) return;
      if (old->version == *version) {
        current[i] = old;
        return;
      }
    }
    current[i] = indexed(path, reports.title(i), folders.of(i), now);
    built.fetch_add(1, std::memory_order_relaxed);
  });
  list_ = list;
  entries_ = current;
  allSettled_ = std::all_of(current.begin(), current.end(), [](const auto& e) { return !e || e->settled; });
  lastBuilt_ = built.load();
  return current;
}

std::size_t ReportIndex::lastBuilt() const {
  std::lock_guard lock(mutex_);
  return lastBuilt_;
}

void ReportIndex::release() {
  std::lock_guard lock(mutex_);
  list_.reset();
  IndexedReports().swap(entries_);
  allSettled_ = false;
}

std::size_t ReportIndex::memoryBytes() const {
  std::lock_guard lock(mutex_);
  std::size_t total = entries_.capacity() * sizeof(entries_[0]);
  for (const auto& e : entries_) {
    if (e) total += e->placedBytes();
  }
  return total;
}

}  // namespace tomeliq
