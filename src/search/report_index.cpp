#include "search/report_index.h"

#include <algorithm>
#include <unordered_map>

#include "search/parallel_for.h"
#include "search/report_text.h"
#include "search/text_fold.h"
#include "util/file_io.h"

namespace tomeliq {

namespace {

// Below this many files for each extra thread, the threads cost more than they save.
constexpr std::size_t kFilesPerThread = 256;

// A record's path as the file calls take it, in a buffer each thread keeps: a refresh looks
// at thousands of files and makes no string for each. Valid until the thread's next call.
const std::string& pathText(std::string_view path) {
  thread_local std::string buffer;
  buffer.assign(path);
  return buffer;
}

// The version is looked at before the read: a write in between shows as a newer version
// next time, never as old bytes kept under a new version.
std::shared_ptr<const IndexedReport> indexed(const ReportSummary& summary, const FileVersion& version,
                                             std::int64_t now) {
  auto bytes = readFile(pathText(summary.fullPath()));
  if (!bytes) return nullptr;
  auto entry = std::make_shared<IndexedReport>();
  entry->summary = summary;
  entry->summary.version = version;
  entry->version = version;
  entry->settled = isSettled(version, now);
  entry->body = FoldedReport(searchableText(std::move(*bytes)));
  entry->foldedTitle = foldedText(searchableText(std::string(summary.title())));
  return entry;
}

std::size_t summaryBytes(const ReportSummary& s) {
  return s.textCapacity();
}

}  // namespace

IndexedReports ReportIndex::refresh(const ReportList& list, const ReportWatch::Changes& changes) {
  std::lock_guard lock(mutex_);
  // Told nothing happened to the same list, every entry settled: nothing to do at all.
  if (changes.active && changes.files.empty() && list == list_ && allSettled_) return entries_;
  const std::vector<ReportSummary>& reports = *list;
  // What each report had: by position while the list is the same, else by path.
  IndexedReports known(reports.size());
  if (list == list_) {
    known = entries_;
  } else {
    std::unordered_map<std::string_view, const std::shared_ptr<const IndexedReport>*> byPath;
    byPath.reserve(entries_.size());
    for (const auto& e : entries_) {
      if (e) byPath.emplace(e->summary.fullPath(), &e);
    }
    for (std::size_t i = 0; i < reports.size(); ++i) {
      auto it = byPath.find(reports[i].fullPath());
      // The rest of a summary follows from its path.
      if (it != byPath.end()) known[i] = *it->second;
    }
  }
  const std::int64_t now = fileClockNowNs();
  IndexedReports current(reports.size());
  parallelFor(reports.size(), kFilesPerThread, 64, [&](std::size_t i) {
    const auto& old = known[i];
    const bool written = changes.active && changes.files.contains(pathText(reports[i].fullPath()));
    // Told nothing happened to it: not even a look at the file.
    if (changes.active && old && old->settled && !written) {
      current[i] = old;
      return;
    }
    const auto version = versionIfAny(pathText(reports[i].fullPath()));
    if (!version) return;
    if (old && old->settled && old->version == *version && !written) {
      current[i] = old;
      return;
    }
    current[i] = indexed(reports[i], *version, now);
  });
  list_ = list;
  entries_ = current;
  allSettled_ = std::all_of(current.begin(), current.end(), [](const auto& e) { return !e || e->settled; });
  return current;
}

std::size_t ReportIndex::memoryBytes() const {
  std::lock_guard lock(mutex_);
  std::size_t total = entries_.capacity() * sizeof(entries_[0]);
  for (const auto& e : entries_) {
    if (!e) continue;
    total += sizeof(IndexedReport) + summaryBytes(e->summary) + e->body.memoryBytes() + e->foldedTitle.capacity();
  }
  return total;
}

}  // namespace tomeliq
