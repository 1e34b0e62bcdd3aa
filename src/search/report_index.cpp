#include "search/report_index.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "search/report_text.h"
#include "search/text_fold.h"
#include "util/file_io.h"

namespace tomeliq {

namespace {

// Below this many files the threads cost more than they save.
constexpr std::size_t kFilesPerThread = 64;

std::shared_ptr<const IndexedReport> indexed(const ReportSummary& summary, const FileStamp& stamp) {
  auto bytes = readFile(summary.fullPath);
  if (!bytes) return nullptr;
  auto entry = std::make_shared<IndexedReport>();
  entry->summary = summary;
  entry->stamp = stamp;
  entry->body = FoldedReport(searchableText(*bytes));
  entry->foldedTitle = foldedText(searchableText(summary.title));
  return entry;
}

// Runs `work(i)` for i in [0, count) on up to the machine's threads.
template <class Work>
void forEachParallel(std::size_t count, Work&& work) {
  const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min(hardware, count / kFilesPerThread + 1);
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> nextBlock{0};
  constexpr std::size_t kBlock = 32;
  auto run = [&] {
    for (;;) {
      const std::size_t begin = nextBlock.fetch_add(kBlock);
      if (begin >= count) return;
      const std::size_t end = std::min(count, begin + kBlock);
      for (std::size_t i = begin; i < end; ++i) work(i);
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
}

}  // namespace

IndexedReports ReportIndex::refresh(const std::vector<ReportSummary>& reports) {
  std::lock_guard lock(mutex_);
  IndexedReports known(reports.size());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    auto it = byPath_.find(reports[i].fullPath);
    if (it != byPath_.end()) known[i] = it->second;
  }
  IndexedReports current(reports.size());
  forEachParallel(reports.size(), [&](std::size_t i) {
    const auto stamp = fileStampOf(reports[i].fullPath);
    if (!stamp) return;
    const auto& old = known[i];
    if (old && old->stamp == *stamp && old->summary == reports[i]) {
      current[i] = old;
      return;
    }
    current[i] = indexed(reports[i], *stamp);
  });

  std::unordered_map<std::string, std::shared_ptr<const IndexedReport>> next;
  next.reserve(reports.size());
  IndexedReports out;
  out.reserve(reports.size());
  for (auto& entry : current) {
    if (!entry) continue;
    next.emplace(entry->summary.fullPath, entry);
    out.push_back(std::move(entry));
  }
  byPath_ = std::move(next);
  return out;
}

std::size_t ReportIndex::memoryBytes() const {
  std::lock_guard lock(mutex_);
  std::size_t total = 0;
  for (const auto& [path, entry] : byPath_) {
    total += path.capacity() + sizeof(IndexedReport) + entry->body.memoryBytes() + entry->foldedTitle.capacity();
  }
  return total;
}

}  // namespace tomeliq
