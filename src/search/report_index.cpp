#include "search/report_index.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <span>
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

// The reports a thread folds before it writes their texts, with one call.
constexpr std::size_t kReportsPerBlock = 64;

// Below this many bytes, a file's unused texts are not worth making it anew.
constexpr std::uint64_t kCompactAbove = 1 << 20;

// Kept in the storage's blocks, which are freed without running destructors.
static_assert(std::is_trivially_destructible_v<IndexedReport>);

// Each report's texts start at a multiple of this in the file and in the buffers, as
// the records they begin with need.
constexpr std::size_t kTextAlign = alignof(std::uint64_t);
static_assert(alignof(FoldedReport) <= kTextAlign && alignof(FoldedReport::Stretch) <= kTextAlign);
static_assert(sizeof(IndexedReport) % kTextAlign == 0);

// A reader takes the texts of reports that follow one another in the file with one read of
// up to this many bytes: a block of a refresh's reports, 64 of ordinary size.
constexpr std::size_t kReadAheadBytes = 256 * 1024;

std::size_t aligned(std::size_t n) { return (n + kTextAlign - 1) & ~(kTextAlign - 1); }

// A report of a block, folded, waiting for the block's write.
struct Pending {
  std::size_t index;  // in the list
  FileVersion version;
  bool settled;
  std::size_t at;  // into the block's bytes
  std::uint32_t textBytes, titleSize;
};

// What each thread builds with: the file's bytes, its folded parts, the texts of the
// current block and the storage the records end up in, reused for every report.
struct Builder {
  std::string bytes;
  FoldedReport::Parts body;
  std::vector<std::uint64_t> block;  // words, for the records' alignment
  std::size_t blockBytes = 0;
  std::vector<Pending> pending;
  TextArena arena;

  std::byte* blockData() { return reinterpret_cast<std::byte*>(block.data()); }
  // Room for `bytes` more at the end of the block; where it starts.
  std::size_t extend(std::size_t bytes) {
    const std::size_t at = blockBytes;
    blockBytes = aligned(at + bytes);
    if (blockBytes > block.size() * sizeof(std::uint64_t)) {
      block.resize(std::max(blockBytes / sizeof(std::uint64_t), 2 * block.size()));
    }
    return at;
  }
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

// Reads and folds report `index` into the thread's block; false when it cannot be read. The
// version is taken from the open file before the read: a write in between shows as a newer
// version next time, never as old bytes kept under a new version.
bool fold(Builder& b, std::size_t index, std::string_view path, std::string_view title, const FolderFiles& folder,
          std::int64_t now) {
  const auto version = folder.read(path, b.bytes);
  if (!version) return false;
  // Checked while folded: only a file that is not UTF-8 is decoded first.
  if (!b.body.foldValid(b.bytes)) (void)b.body.foldValid(searchableText(b.bytes));
  const std::string foldedTitle = foldedText(searchableText(std::string(title)));
  const std::size_t bodyBytes = b.body.placedBytes();
  const std::size_t textBytes = bodyBytes + foldedTitle.size();
  const std::size_t at = b.extend(textBytes);
  (void)b.body.place(b.blockData() + at);
  std::copy(foldedTitle.begin(), foldedTitle.end(), reinterpret_cast<char*>(b.blockData() + at + bodyBytes));
  b.pending.push_back({index, *version, isSettled(*version, now), at, static_cast<std::uint32_t>(textBytes),
                       static_cast<std::uint32_t>(foldedTitle.size())});
  // The buffers stay with the thread for the next report, but not the size of a rare huge one.
  if (b.bytes.size() > kKeptBufferBytes) {
    b.bytes = {};
    b.body = {};
  }
  return true;
}

// Makes the entries of the block's reports: their texts go to `file` in one write, or, when
// there is none or it takes no more, into memory behind each record.
void finishBlock(Builder& b, IndexFile* file, std::vector<std::shared_ptr<const IndexedReport>>& current) {
  if (b.pending.empty()) return;
  std::optional<std::uint64_t> written;
  if (file != nullptr) {
    if (auto at = file->append(std::span<const std::byte>(b.blockData(), b.blockBytes))) written = *at;
  }
  for (const Pending& p : b.pending) {
    const std::size_t bytes = sizeof(IndexedReport) + (written ? 0 : p.textBytes);
    std::shared_ptr<const void> owner;
    auto* at = static_cast<std::byte*>(b.arena.allocate(bytes, alignof(IndexedReport), owner));
    auto* entry = new (at) IndexedReport;
    entry->version = p.version;
    entry->settled = p.settled;
    entry->textBytes = p.textBytes;
    entry->titleSize = p.titleSize;
    if (written) {
      entry->fileAt = *written + p.at;
    } else {
      std::memcpy(at + sizeof(IndexedReport), b.blockData() + p.at, p.textBytes);
    }
    current[p.index] = std::shared_ptr<const IndexedReport>(std::move(owner), entry);
  }
  b.pending.clear();
  b.blockBytes = 0;
  if (b.block.size() * sizeof(std::uint64_t) > kKeptBufferBytes) b.block = {};
}

// A thread's buffer for reading texts from the index's file, and the reader whose texts it
// holds: a reader that finds another's there reads again.
struct ReadBuffer {
  std::unique_ptr<std::uint64_t[]> words{new std::uint64_t[kReadAheadBytes / sizeof(std::uint64_t)]};
  const void* reader = nullptr;
};

ReadBuffer& readBuffer() {
  thread_local ReadBuffer buffer;
  return buffer;
}

ReportTexts textsAt(const std::byte* at, const IndexedReport& entry) {
  const auto& body = *reinterpret_cast<const FoldedReport*>(at);
  return {body, {reinterpret_cast<const char*>(body.end()), entry.titleSize}};
}

}  // namespace

std::optional<ReportTexts> IndexedTextReader::texts(std::size_t i) {
  const auto& entries = reports_.entries;
  const IndexedReport& entry = *entries[i];
  if (entry.held()) return textsAt(entry.heldTexts(), entry);
  const IndexFile* file = reports_.file.get();
  if (file == nullptr) return std::nullopt;
  if (entry.textBytes > kReadAheadBytes) {
    large_.resize(aligned(entry.textBytes) / sizeof(std::uint64_t));
    auto* at = reinterpret_cast<std::byte*>(large_.data());
    if (!file->read(entry.fileAt, {at, entry.textBytes})) return std::nullopt;
    return textsAt(at, entry);
  }
  ReadBuffer& read = readBuffer();
  auto* buffer = reinterpret_cast<std::byte*>(read.words.get());
  if (read.reader != this || entry.fileAt < bufferAt_ || entry.fileAt + entry.textBytes > bufferAt_ + bufferBytes_) {
    // With the next reports of the list whose texts follow in the file, as a refresh wrote them.
    std::size_t bytes = entry.textBytes;
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      const IndexedReport* next = entries[j].get();
      if (next == nullptr) continue;
      if (next->held() || next->fileAt != entry.fileAt + aligned(bytes) ||
          aligned(bytes) + next->textBytes > kReadAheadBytes) {
        break;
      }
      bytes = aligned(bytes) + next->textBytes;
    }
    read.reader = nullptr;
    if (!file->read(entry.fileAt, {buffer, bytes})) return std::nullopt;
    read.reader = this;
    bufferAt_ = entry.fileAt;
    bufferBytes_ = bytes;
  }
  return textsAt(buffer + (entry.fileAt - bufferAt_), entry);
}

IndexedReports ReportIndex::refresh(const ReportList& list, const ReportWatch::Changes& changes) {
  std::lock_guard lock(mutex_);
  // Told nothing happened to the same list, every entry settled: nothing to do at all.
  if (changes.active && changes.files.empty() && list == list_ && allSettled_) return current_;
  const SearchedReports& reports = *list;
  std::vector<std::shared_ptr<const IndexedReport>>& entries = current_.entries;
  // Changed reports are written again at the file's end; once the texts no entry uses take
  // more than those in use, the file is made anew.
  std::uint64_t inFile = 0;
  for (const auto& e : entries) {
    if (e && !e->held()) inFile += aligned(e->textBytes);
  }
  const bool renew = !current_.file || (current_.file->size() > 2 * inFile && current_.file->size() > kCompactAbove);
  std::shared_ptr<IndexFile> file = std::const_pointer_cast<IndexFile>(current_.file);
  if (renew && !fileFolder_.empty() && (entries.empty() || current_.file)) {
    auto made = IndexFile::create(fileFolder_);
    file = made ? std::move(*made) : nullptr;
  }
  // What each report had: by position while the list is the same, else by path. Entries
  // whose texts lie in a file no longer used are read again.
  std::vector<std::shared_ptr<const IndexedReport>> known(reports.size());
  auto usable = [&](const std::shared_ptr<const IndexedReport>& e) {
    return e && (e->held() || (file && file == current_.file));
  };
  if (list == list_) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (usable(entries[i])) known[i] = entries[i];
    }
  } else if (list_) {
    // By folder, then by name, as both lists keep their paths.
    std::unordered_map<std::string_view, std::unordered_map<std::string_view, const std::shared_ptr<const IndexedReport>*>>
        byPath;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (usable(entries[k])) byPath[list_->folder(list_->folderOf(k))].emplace(list_->fileName(k), &entries[k]);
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
  std::vector<std::shared_ptr<const IndexedReport>> current(reports.size());
  std::atomic<std::size_t> built{0};
  parallelForBlocks(reports.size(), kFilesPerThread, kReportsPerBlock, [&](std::size_t begin, std::size_t end) {
    Builder& b = threadBuilder();
    for (std::size_t i = begin; i < end; ++i) {
      const auto& old = known[i];
      const std::string& path = pathText(reports, i);
      const bool written = changes.active && changes.files.contains(path);
      if (old && old->settled && !written) {
        // Told nothing happened to it: not even a look at the file.
        if (changes.active) {
          current[i] = old;
          continue;
        }
        const auto version = folders.of(i).versionOf(path);
        if (!version) continue;
        if (old->version == *version) {
          current[i] = old;
          continue;
        }
      }
      (void)fold(b, i, path, reports.title(i), folders.of(i), now);
      built.fetch_add(1, std::memory_order_relaxed);
    }
    finishBlock(b, file.get(), current);
  });
  list_ = list;
  current_.entries = std::move(current);
  current_.file = std::move(file);
  allSettled_ = std::all_of(current_.entries.begin(), current_.entries.end(), [](const auto& e) { return !e || e->settled; });
  lastBuilt_ = built.load();
  return current_;
}

std::size_t ReportIndex::lastBuilt() const {
  std::lock_guard lock(mutex_);
  return lastBuilt_;
}

void ReportIndex::release() {
  std::lock_guard lock(mutex_);
  list_.reset();
  current_ = {};
  allSettled_ = false;
}

std::size_t ReportIndex::memoryBytes() const {
  std::lock_guard lock(mutex_);
  std::size_t total = current_.entries.capacity() * sizeof(current_.entries[0]);
  for (const auto& e : current_.entries) {
    if (e) total += e->placedBytes();
  }
  return total;
}

std::uint64_t ReportIndex::fileBytes() const {
  std::lock_guard lock(mutex_);
  return current_.file ? current_.file->size() : 0;
}

}  // namespace tomeliq
