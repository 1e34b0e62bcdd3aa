/*
 * Checks how a report store groups the files of its data folder into months, and how those groups
 * read as JSON. The tests put files into a temporary folder, ask for the whole listing, one month
 * or the outline, and compare the answers with each other as well as with fixed text. The month
 * passed as the current one gets a group even when it has no files, so expected listings contain
 * it. Names and order carry the meaning here: files are mostly empty, and the comparison is by
 * relative path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>

#include "store_fixture.h"
#include "util/file_version.h"
#include "util/json_text.h"

namespace tomeliq {
namespace {

using testing::Names;
using testing::StoreTest;

// "key: relPath relPath ... [monthly relPath]" per group, latest first.
std::vector<std::string> outline(const std::vector<MonthGroup>& listing) {
  std::vector<std::string> out;
  for (const MonthGroup& g : listing) {
    std::string line = g.key + ":";
    for (const ReportSummary& s : g.dailyReports) line.append(" ").append(s.relPath());
    if (g.monthlyReport) line.append(" [").append(g.monthlyReport->relPath()).append("]");
    // The flag and the optional record state the same fact twice, so they must agree for each
    // group that passes through here. The expectation is not fatal: the line is still added and
    // the caller's comparison still runs.
    EXPECT_EQ(g.hasMonthly, g.monthlyReport.has_value()) << g.key;
    out.push_back(line);
  }
  return out;
}

// A data folder that does not exist counts as an empty one, not as an error. The result is the
// group for the month passed in, with null for the monthly report and an empty array for the days.
TEST_F(StoreTest, MissingDataFolderListsTheCurrentMonthAlone) {
  auto listing = store.listMonthsAt(2026, 12);
  ASSERT_TRUE(listing) << listing.error().message;
  EXPECT_EQ(dumpJson(toJson(*listing)),
            R"([{"year":2026,"month":12,"key":"2026-12","label":"2026年12月","hasMonthly":false,)"
            R"("monthlyReport":null,"dailyReports":[]}])");
  // With the folder present but empty the answer stays the same.
  tmp.mkdir("data");
  EXPECT_EQ(outline(store.listMonthsAt(2026, 12).value()), Names{"2026-12:"});
}

TEST_F(StoreTest, ListingGroupsByMonthLatestFirst) {
  struct Row {
    const char* name;
    Names files;
    std::int64_t year, month;
    Names want;
  };
  // The files are given out of order in several rows, so the expected order has to come from the
  // listing. In the row of ignored names, 0230 is no date, 13 is no month, TXT is in capitals and
  // 10x lacks a four-digit month and day; none of them may produce a group. Where 12-月報.md and
  // 12-月報.txt both exist, the group holds the txt file.
  const Row rows[] = {
      {"earlier months follow the current one", {"2025/1101.txt", "2025/11-月報.md"}, 2026, 12,
       {"2026-12:", "2025-11: 2025/1101.txt [2025/11-月報.md]"}},
      {"days latest first", {"2026/1201.txt", "2026/1220-定例.md", "2026/1205.txt"}, 2026, 12,
       {"2026-12: 2026/1220-定例.md 2026/1205.txt 2026/1201.txt"}},
      {"monthly report alone", {"2026/03-月報.md"}, 2026, 12, {"2026-12:", "2026-03: [2026/03-月報.md]"}},
      {"two files of one day", {"2026/1220.txt", "2026/1220-メモ.md", "2026/1221.txt"}, 2026, 12,
       {"2026-12: 2026/1221.txt 2026/1220-メモ.md 2026/1220.txt"}},
      {"ignored names make no group", {"2026/0230.txt", "2026/13-月報.txt", "2026/1120.TXT", "2026/10x.txt"}, 2026,
       12, {"2026-12:"}},
      {"across years and after now", {"2027/0101.txt", "2026/0201.txt"}, 2026, 12,
       {"2027-01: 2027/0101.txt", "2026-12:", "2026-02: 2026/0201.txt"}},
      {"later monthly file of a month is listed", {"2026/12-月報.md", "2026/12-月報.txt"}, 2026, 12,
       {"2026-12: [2026/12-月報.txt]"}},
      {"monthly report of year 0001", {"0001/05-月報.md"}, 2026, 12, {"2026-12:", "0001-05: [0001/05-月報.md]"}},
  };
  for (const Row& row : rows) {
    // A fresh folder and store for each row keep the files of one row out of the next row's
    // listing.
    testing::TempFolder folder;
    const ReportStore local(folder.at("data"));
    for (const auto& f : row.files) folder.put("data/" + f, "");
    auto listing = local.listMonthsAt(row.year, row.month);
    ASSERT_TRUE(listing) << row.name << ": " << listing.error().message;
    EXPECT_EQ(outline(*listing), row.want) << row.name;
    // One month alone is exactly that month of the whole listing, with each file's version.
    for (const MonthGroup& g : *listing) {
      auto one = local.ListMonth(g.year, g.month);
      ASSERT_TRUE(one) << row.name << " " << g.key << ": " << one.error().message;
      // Work on a copy, because the check below clears versions. Records of the whole listing
      // carry none, so the two groups can be equal only once the versions of this one have been
      // compared with the disk and removed.
      MonthGroup unstamped = *one;
      auto check = [&](ReportSummary& s) {
        EXPECT_TRUE(s.version) << row.name << " " << s.relPath();
        EXPECT_EQ(s.version, fileVersionOf(std::string(s.fullPath())).value()) << row.name << " " << s.relPath();
        s.version.reset();
      };
      if (unstamped.monthlyReport) check(*unstamped.monthlyReport);
      for (ReportSummary& s : unstamped.dailyReports) check(s);
      EXPECT_EQ(unstamped, g) << row.name << " " << g.key;
    }
    // The outline is the listing without its records.
    auto outlined = local.outlineAt(row.year, row.month);
    ASSERT_TRUE(outlined) << row.name;
    std::vector<MonthGroup> flat;
    for (const YearOutline& y : *outlined) {
      for (const MonthOutline& m : y.months) {
        EXPECT_EQ(m.year, y.year) << row.name << " " << m.key;
        // The record fields stay empty, since an outline has none to give. Only key, label and
        // hasMonthly are compared through this flat list; the days are looked up in the outline
        // itself further down.
        MonthGroup g{m.year, m.month, m.key, m.label, m.hasMonthly, std::nullopt, {}};
        flat.push_back(g);
      }
    }
    // This has to be fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(flat.size(), listing->size()) << row.name;
    for (std::size_t i = 0; i < flat.size(); ++i) {
      const MonthGroup& g = (*listing)[i];
      EXPECT_EQ(flat[i].key, g.key) << row.name;
      EXPECT_EQ(flat[i].label, g.label) << row.name;
      EXPECT_EQ(flat[i].hasMonthly, g.hasMonthly) << row.name << " " << g.key;
      std::vector<std::int64_t> days;
      for (const ReportSummary& s : g.dailyReports) days.push_back(s.day);
      const auto& y = *std::find_if(outlined->begin(), outlined->end(), [&](const YearOutline& o) { return o.year == g.year; });
      const auto& m = *std::find_if(y.months.begin(), y.months.end(), [&](const MonthOutline& o) { return o.key == g.key; });
      // The outline has one entry per daily file, not per date. For the row with 1221, 1220-メモ and
      // 1220 the days are 21, 20, 20, so a day with two files appears twice.
      EXPECT_EQ(m.days, days) << row.name << " " << g.key;
    }
  }
}

// A valid month without files gives an empty group, whether the month or the whole year folder is
// absent. Months outside 1 to 12 and the years -1 and 10000 are errors, while year 0 is accepted.
// The year is padded to four characters including the sign, so -1 reads as -001.
TEST_F(StoreTest, OneMonthAloneWhenEmptyMissingOrOutOfRange) {
  put("2026/1101.txt");
  put("2025/1201.txt");
  const struct {
    std::int64_t year, month;
    std::string want;  // the outline of the group, or the error
  } rows[] = {
      {2026, 11, "2026-11: 2026/1101.txt"},
      {2026, 12, "2026-12:"},                 // nothing in the month
      {1999, 1, "1999-01:"},                  // no year folder
      {0, 1, "0000-01:"},
      {2026, 0, "不正な年月です: 2026-00"},
      {2026, 13, "不正な年月です: 2026-13"},
      {10000, 1, "不正な年月です: 10000-01"},
      {-1, 1, "不正な年月です: -001-01"},
  };
  for (const auto& row : rows) {
    auto one = store.ListMonth(row.year, row.month);
    // Group and error are reduced to one string, so a row can state either outcome in the same
    // field.
    const std::string got = one ? outline({*one})[0] : one.error().message;
    EXPECT_EQ(got, row.want) << row.year << "-" << row.month;
  }
  // A plain file now takes the folder's place. Unlike a missing folder, this must be reported as
  // an error. The folder has to go first, as both use the same path.
  std::filesystem::remove_all(tmp.at("data"));
  tmp.put("data", "file");
  auto broken = store.ListMonth(2026, 11);
  ASSERT_FALSE(broken);
#ifdef _WIN32
  // The system's own wording differs by version; the operation and the path lead it.
  EXPECT_TRUE(broken.error().message.starts_with("open " + tmp.at("data") + ": ")) << broken.error().message;
#else
  EXPECT_EQ(broken.error().message, "open " + tmp.at("data") + ": Not a directory");
#endif
}

// The exact text the page receives: the month's records with their versions, and the outline.
TEST_F(StoreTest, OneMonthAndTheOutlineAsText) {
  put("2026/1220-定例.md", "本文");
  put("2026/1201.txt", "");
  put("2026/12-月報.txt", "まとめ\n");
  put("2025/0105.txt", "");
  // The version is read from the disk when this runs, so the files must be in place before and
  // stay untouched until the comparison. The time and the file id are quoted in the JSON, while
  // the size is a bare number.
  auto versionText = [&](const std::string& rel) {
    const FileVersion v = fileVersionOf(full(rel)).value().value();
    return R"({"mtimeNs":")" + std::to_string(v.mtimeNs) + R"(","size":)" + std::to_string(v.size) +
           R"(,"fileId":")" + std::to_string(v.fileId) + R"("})";
  };
  // Year and month are fixed to December 2026, so this serves only files of that month. The full
  // path goes through dumpJson because it depends on the machine and may hold characters that need
  // escaping, such as backslashes.
  auto record = [&](const std::string& type, int day, const std::string& dateKey, const std::string& title,
                    const std::string& ext, const std::string& name) {
    return R"({"type":")" + type + R"(","year":2026,"month":12,"day":)" + std::to_string(day) + R"(,"dateKey":")" +
           dateKey + R"(","title":")" + title + R"(","ext":")" + ext + R"(","fileName":")" + name +
           R"(","relPath":"2026/)" + name + R"(","fullPath":)" + dumpJson(nlohmann::json(full("2026/" + name))) +
           R"(,"version":)" +
           versionText("2026/" + name) + "}";
  };
  auto december = store.ListMonth(2026, 12);
  ASSERT_TRUE(december) << december.error().message;
  EXPECT_EQ(toJsonText(*december),
            R"({"year":2026,"month":12,"key":"2026-12","label":"2026年12月","hasMonthly":true,"monthlyReport":)" +
                record("monthly", 0, "2026-12", "月報", "txt", "12-月報.txt") + R"(,"dailyReports":[)" +
                record("daily", 20, "2026-12-20", "定例", "md", "1220-定例.md") + "," +
                record("daily", 1, "2026-12-01", "", "txt", "1201.txt") + "]}");
  // The text can be made directly or by way of a JSON value. Both ways must give the same bytes,
  // including the order of the keys.
  EXPECT_EQ(toJsonText(*december), dumpJson(toJson(*december)));

  // November is passed as the current month and has no files, so it appears with no days between
  // December and the previous year.
  auto outline = store.outlineAt(2026, 11);
  ASSERT_TRUE(outline) << outline.error().message;
  const std::string want =
      R"([{"year":2026,"months":[)"
      R"({"year":2026,"month":12,"key":"2026-12","label":"2026年12月","hasMonthly":true,"days":[20,1]},)"
      R"({"year":2026,"month":11,"key":"2026-11","label":"2026年11月","hasMonthly":false,"days":[]}]},)"
      R"({"year":2025,"months":[)"
      R"({"year":2025,"month":1,"key":"2025-01","label":"2025年01月","hasMonthly":false,"days":[5]}]}])";
  EXPECT_EQ(toJsonText(*outline), want);
  EXPECT_EQ(dumpJson(toJson(*outline)), want);
}

TEST_F(StoreTest, GroupFieldsAndLabel) {
  put("2026/0305.txt");
  auto listing = store.listMonthsAt(2026, 12);
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->size(), 2u);
  // Index 0 is the empty group of December, the month passed in; March follows it.
  const MonthGroup& march = (*listing)[1];
  EXPECT_EQ(march.year, 2026);
  EXPECT_EQ(march.month, 3);
  EXPECT_EQ(march.label, "2026年03月");
  ASSERT_EQ(march.dailyReports.size(), 1u);
  EXPECT_EQ(march.dailyReports[0], store.makeSummary("daily", 2026, 3, 5, "", "txt", "0305.txt"));
}

TEST_F(StoreTest, ListingFailsWhenTheDataFolderCannotBeListed) {
  tmp.put("data", "file");
  auto listing = store.listMonthsAt(2026, 12);
  ASSERT_FALSE(listing);
  EXPECT_EQ(listing.error().message, "open " + tmp.at("data") + ": Not a directory");
}

TEST_F(StoreTest, ListMonthsTakesTheMonthOfLocalTime) {
  // tm_year counts from 1900 and tm_mon from 0, so 131 and 6 stand for July 2031. The -1 in
  // tm_isdst lets mktime work out daylight saving time; the zero left by the initialiser would
  // claim standard time.
  std::tm local{};
  local.tm_year = 2031 - 1900;
  local.tm_mon = 6;  // July
  local.tm_mday = 15;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  const auto now = std::chrono::system_clock::from_time_t(std::mktime(&local));
  auto listing = store.ListMonths(now);
  ASSERT_TRUE(listing);
  EXPECT_EQ(outline(*listing), Names{"2031-07:"});
}

}  // namespace
}  // namespace tomeliq
