#include "search/report_search.h"

#include <algorithm>
#include <atomic>
#include <tuple>

#include "search/line_excerpt.h"
#include "search/line_matches.h"
#include "search/parallel_for.h"
#include "search/report_text.h"
#include "search/search_query.h"
#include "util/page_memory.h"

namespace tomeliq {

namespace {

// After a search that read this many files, the heap's free memory goes back to the system.
constexpr std::size_t kReadBeforeHeapReturn = 1024;

SearchHit hitOf(const ReportSummary& report, std::int64_t line, std::string_view text,
                const std::vector<std::string>& terms) {
  LineExcerpt excerpt = excerptLine(text, terms);
  SearchHit hit;
  hit.report = report;
  hit.line = line;
  hit.text = std::move(excerpt.text);
  hit.matches = std::move(excerpt.matches);
  hit.column = excerpt.column;
  hit.length = excerpt.length;
  return hit;
}

// The line of `folded` that starts at `start`, without its line break.
std::size_t lineEnd(std::string_view folded, std::size_t start) {
  const std::size_t end = folded.find('\n', start);
  return end == std::string_view::npos ? folded.size() : end;
}

}  // namespace

std::string defaultIndexFolder() { return indexFileFolder().value_or(std::string()); }

SearchCache::SearchCache(WatchMode mode, std::chrono::milliseconds keptFor, std::string indexFolder)
    : watch(mode), index(std::move(indexFolder)), idle(keptFor, [this] {
        index.release();
        listing.release();
        returnFreeHeapMemory();
      }) {}

std::vector<ReportSummary> searchedReports(ReportStore::Scan scan) {
  // Sorted by a small key first, each record then moved once: a scan has tens of thousands.
  // A monthly report (day 0) goes before the month's days; of two files for one date or
  // month, the first the scan gave is the one the store opens.
  struct Ranked {
    std::int64_t year, month, day;
    std::vector<ReportSummary>* list;
    std::size_t at;
  };
  std::vector<Ranked> ranked;
  ranked.reserve(scan.daily.size() + scan.monthly.size());
  for (auto* list : {&scan.monthly, &scan.daily}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const ReportSummary& s = (*list)[i];
      ranked.push_back({s.year, s.month, s.day == 0 ? 99 : s.day, list, i});
    }
  }
  auto key = [](const Ranked& r) { return std::tuple(r.year, r.month, r.day); };
  std::stable_sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) { return key(a) > key(b); });
  std::vector<ReportSummary> reports;
  reports.reserve(ranked.size());
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    if (k > 0 && key(ranked[k]) == key(ranked[k - 1])) continue;
    reports.push_back(std::move((*ranked[k].list)[ranked[k].at]));
  }
  return reports;
}

std::optional<SearchResult> searchIndexed(const SearchedReports& reports, const IndexedReports& indexed,
                                          const std::vector<std::string>& terms, std::int64_t limit) {
  SearchResult result;
  if (terms.empty()) return result;
  TermFinders finders;
  for (const std::string& term : terms) finders.push_back(std::make_unique<TermFinder>(term));
  // Which reports hold every term and how many of their lines match, on several threads:
  // the one pass over all the text. Hits are then made for the first reports only.
  struct Tally {
    bool holds = false;
    bool titleHit = false;
    std::size_t lines = 0;
  };
  auto tallyOf = [&](const ReportTexts& texts) -> Tally {
    const std::string_view body = texts.body.folded();
    std::vector<std::size_t> starts;
    bool titleHit = false;
    for (const auto& f : finders) {
      std::vector<std::size_t> lines = lineStartsOf(body, *f);
      const bool inTitle = f->in(texts.foldedTitle);
      if (lines.empty() && !inTitle) return {};  // a term the report does not hold
      titleHit = titleHit || inTitle;
      mergeLineStarts(starts, lines);
    }
    return {true, titleHit, starts.size()};
  };
  const auto& entries = indexed.entries;
  std::vector<Tally> tallies(entries.size());
  std::atomic<bool> unread = false;
  parallelForBlocks(entries.size(), 512, 64, [&](std::size_t begin, std::size_t end) {
    IndexedTextReader reader(indexed);
    for (std::size_t i = begin; i < end; ++i) {
      if (!entries[i]) continue;
      if (const auto texts = reader.texts(i)) {
        tallies[i] = tallyOf(*texts);
      } else {
        unread.store(true, std::memory_order_relaxed);
      }
    }
  });
  if (unread.load()) return std::nullopt;
  const std::size_t wanted = limit > 0 ? static_cast<std::size_t>(limit) : 0;
  IndexedTextReader reader(indexed);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Tally& t = tallies[i];
    if (!t.holds) continue;
    ++result.reports;
    result.total += static_cast<std::int64_t>(t.lines) + (t.titleHit ? 1 : 0);
    if (result.hits.size() >= wanted) continue;

    const auto& entry = entries[i];
    const auto texts = reader.texts(i);
    if (!texts) return std::nullopt;
    ReportSummary report = reports.summary(i);
    report.version = entry->version;  // of the bytes searched
    const std::string_view body = texts->body.folded();
    const bool titleHit = t.titleHit;
    const std::vector<std::size_t> starts = matchingLineStarts(body, finders);

    if (titleHit) result.hits.push_back(hitOf(report, 0, searchableText(std::string(report.title())), terms));
    std::int64_t line = 1;
    std::size_t counted = 0;  // line breaks before `counted` are in `line`
    for (std::size_t start : starts) {
      if (result.hits.size() >= wanted) break;
      line += std::count(body.begin() + static_cast<std::ptrdiff_t>(counted),
                         body.begin() + static_cast<std::ptrdiff_t>(start), '\n');
      counted = start;
      std::size_t end = lineEnd(body, start);
      std::string original = texts->body.original(start, end);
      if (!original.empty() && original.back() == '\r') original.pop_back();
      result.hits.push_back(hitOf(report, line, original, terms));
    }
  }
  return result;
}

Result<SearchResult> searchReports(SearchCache& cache, const ReportStore& store, std::string_view query,
                                   std::int64_t limit) {
  const auto terms = TRY(parseSearchQuery(query));
  if (terms.empty()) return SearchResult{};
  cache.idle.touch();
  // The watcher's news first: whatever happens from here on shows next time.
  const ReportWatch::Changes changes = cache.watch.take();
  const auto list = TRY(cache.listing.reports(store, changes.active && !changes.listing));
  cache.watch.follow(cache.listing.folders());
  std::optional<SearchResult> result = searchIndexed(*list, cache.index.refresh(list, changes), terms, limit);
  if (!result) {
    // The index's file gave back less than was written to it: every report is read again
    // from the data folder, into a new file or, where none can be made, into memory.
    cache.index.release();
    result = searchIndexed(*list, cache.index.refresh(list), terms, limit);
    if (!result) return fail(ErrorKind::io, "検索用の一時ファイルを読み込めません");
  }
  // Reading many files left the threads' buffers, the scan's records and the tallies freed
  // in the heap, where they would stay.
  if (cache.index.lastBuilt() >= kReadBeforeHeapReturn) returnFreeHeapMemory();
  cache.idle.touch();  // the time kept counts from the end of the last search
  return std::move(*result);
}

}  // namespace tomeliq
