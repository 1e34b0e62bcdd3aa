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

// A record's path as the watcher's set takes it, in a buffer each thread keeps: a refresh
// looks at thousands of files and makes no string for each. Valid until the thread's next call.
const std::string& pathText(std::string_view path) {
  thread_local std::string buffer;
  buffer.assign(path);
  return buffer;
}

Builder& threadBuilder() {
  thread_local Builder builder;
  return builder;
}

// The folders of a list's reports, each opened when the first of its files is looked at.
class ReportFolders {
 public:
  explicit ReportFolders(const SearchedReports& reports) : folderOf_(reports.size()) {
    std::unordered_map<std::string_view, std::size_t> byPath;
    std::string_view last;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      const std::string_view path = reports.fullPath(i);
      const std::string_view folder = path.substr(0, path.size() - std::min(path.size(), reports.fileName(i).size() + 1));
      // A year's reports follow one another.
      if (i > 0 && folder == last) {
        folderOf_[i] = folderOf_[i - 1];
        continue;
      }
      auto [it, added] = byPath.emplace(folder, folders_.size());
      if (added) folders_.push_back(std::make_unique<Folder>(folder));
      folderOf_[i] = it->second;
      last = folder;
    }
  }

  // The folder of report `i`.
  const FolderFiles& of(std::size_t i) {
    Folder& f = *folders_[folderOf_[i]];
    std::call_once(f.once, [&] { f.files = std::make_unique<FolderFiles>(std::move(f.path)); });
    return *f.files;
  }

 private:
  struct Folder {
    explicit Folder(std::string_view p) : path(p) {}
    std::once_flag once;
    std::string path;
    std::unique_ptr<FolderFiles> files;
  };
  std::vector<std::unique_ptr<Folder>> folders_;
  std::vector<std::size_t> folderOf_;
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
    std::unordered_map<std::string_view, const std::shared_ptr<const IndexedReport>*> byPath;
    byPath.reserve(entries_.size());
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      if (entries_[k]) byPath.emplace(list_->fullPath(k), &entries_[k]);
    }
    for (std::size_t i = 0; i < reports.size(); ++i) {
      auto it = byPath.find(reports.fullPath(i));
      if (it != byPath.end()) known[i] = *it->second;
    }
  }
  const std::int64_t now = fileClockNowNs();
  ReportFolders folders(reports);
  IndexedReports current(reports.size());
  std::atomic<std::size_t> built{0};
  parallelFor(reports.size(), kFilesPerThread, 64, [&](std::size_t i) {
    const auto& old = known[i];
    const std::string_view path = reports.fullPath(i);
    const bool written = changes.active && changes.files.contains(pathText(path));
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
