#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/idle_release.h"
#include "search/report_index.h"
#include "search/report_listing.h"
#include "search/report_watch.h"
#include "search/search_records.h"
#include "store/report_store.h"
#include "util/error.h"

namespace tomeliq {

// The reports a search looks through: for each date and each month the file the store
// opens for it (the first in name order), latest first, a month's monthly report before its
// daily reports, as the month list shows them.
[[nodiscard]] std::vector<ReportSummary> searchedReports(ReportStore::Scan scan);

// How long searches keep the list of reports and their texts after the last one: a search
// made again while refining a query finds them, and an idle window holds none of them.
inline constexpr std::chrono::milliseconds kSearchKeptFor = std::chrono::minutes(3);

// The folder of the index's file: the user's cache folder, or none (texts in memory) when the
// system names none.
[[nodiscard]] std::string defaultIndexFolder();

// What searches keep between calls: the list of reports and their folded texts (in a file
// made in `indexFolder`, in memory when it is empty or takes no file), let go `keptFor`
// after the last search (the next one then reads every report again).
struct SearchCache {
  explicit SearchCache(WatchMode mode = WatchMode::watch, std::chrono::milliseconds keptFor = kSearchKeptFor,
                       std::string indexFolder = defaultIndexFolder());

  ReportWatch watch;
  ReportListing listing;
  ReportIndex index;
  IdleRelease idle;  // last: it stops before what it releases goes
};

// Every report of `store` that holds all terms of `query` (in its text or its title), with
// up to `limit` hits. An empty or white-space query finds nothing; a query too long, or a
// data folder that cannot be listed, is the error.
[[nodiscard]] Result<SearchResult> searchReports(SearchCache& cache, const ReportStore& store, std::string_view query,
                                                 std::int64_t limit);

// The same over reports already indexed, in the order of `reports`; for callers
// that refreshed. Nothing when the index's file failed to give back a text, which would
// otherwise leave a report out of the result unseen.
[[nodiscard]] std::optional<SearchResult> searchIndexed(const SearchedReports& reports, const IndexedReports& indexed,
                                         const std::vector<std::string>& terms, std::int64_t limit);

}  // namespace tomeliq
