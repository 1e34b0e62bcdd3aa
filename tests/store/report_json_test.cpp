#include "store/report_json.h"

#include <gtest/gtest.h>

#include "util/json_text.h"

namespace tomeliq {
namespace {

ReportSummary daily() {
  return {"daily", 2026, 12, 20, "2026-12-20", "定例", "txt", "1220-定例.txt", "2026/1220-定例.txt",
          "/d/2026/1220-定例.txt"};
}

TEST(ReportJson, DocumentHasFlatKeysInFieldOrder) {
  ReportDocument doc;
  static_cast<ReportSummary&>(doc) = daily();
  doc.content = "本文\n";
  doc.isCreated = true;
  doc.copiedFrom = "2026-12-18";
  doc.encoding = "unknown";
  doc.readOnly = true;
  EXPECT_EQ(dumpJson(toJson(doc)),
            R"({"type":"daily","year":2026,"month":12,"day":20,"dateKey":"2026-12-20","title":"定例","ext":"txt",)"
            R"("fileName":"1220-定例.txt","relPath":"2026/1220-定例.txt","fullPath":"/d/2026/1220-定例.txt",)"
            R"("version":null,"content":"本文\n","isCreated":true,"copiedFrom":"2026-12-18",)"
            R"("encoding":"unknown","readOnly":true})");
}

TEST(ReportJson, EmptyValuesKeepTheirKeys) {
  EXPECT_EQ(dumpJson(toJson(ReportDocument{})),
            R"({"type":"","year":0,"month":0,"day":0,"dateKey":"","title":"","ext":"","fileName":"",)"
            R"("relPath":"","fullPath":"","version":null,"content":"","isCreated":false,"copiedFrom":"",)"
            R"("encoding":"utf-8","readOnly":false})");
}

TEST(ReportJson, MonthGroupsWithAndWithoutReports) {
  MonthGroup empty{2026, 12, "2026-12", "2026年12月", false, std::nullopt, {}};
  MonthGroup full{2026, 11, "2026-11", "2026年11月", true,
                  ReportSummary{"monthly", 2026, 11, 0, "2026-11", "月報", "md", "11-月報.md", "2026/11-月報.md",
                                "/d/2026/11-月報.md"},
                  {ReportSummary{"daily", 2026, 11, 2, "2026-11-02", "", "txt", "1102.txt", "2026/1102.txt",
                                 "/d/2026/1102.txt"}}};
  EXPECT_EQ(dumpJson(toJson(std::vector<MonthGroup>{empty, full})),
            R"([{"year":2026,"month":12,"key":"2026-12","label":"2026年12月","hasMonthly":false,)"
            R"("monthlyReport":null,"dailyReports":[]},)"
            R"({"year":2026,"month":11,"key":"2026-11","label":"2026年11月","hasMonthly":true,)"
            R"("monthlyReport":{"type":"monthly","year":2026,"month":11,"day":0,"dateKey":"2026-11",)"
            R"("title":"月報","ext":"md","fileName":"11-月報.md","relPath":"2026/11-月報.md",)"
            R"("fullPath":"/d/2026/11-月報.md","version":null},)"
            R"("dailyReports":[{"type":"daily","year":2026,"month":11,"day":2,"dateKey":"2026-11-02",)"
            R"("title":"","ext":"txt","fileName":"1102.txt","relPath":"2026/1102.txt","fullPath":"/d/2026/1102.txt",)"
            R"("version":null}]}])");
  EXPECT_EQ(dumpJson(toJson(std::vector<MonthGroup>{})), "[]");
}

// The page's numbers are doubles: 64-bit fields past 2^53 must arrive digit for digit.
TEST(ReportJson, VersionFieldsTravelAsDecimalText) {
  ReportSummary s = daily();
  s.version = FileVersion{1767052800123456789, 120, 18446744073709551615u, std::nullopt};
  EXPECT_EQ(dumpJson(toJson(s)["version"]), R"({"mtimeNs":"1767052800123456789","size":120,"fileId":"18446744073709551615"})");
  EXPECT_EQ(toJsonText(s), dumpJson(toJson(s))) << "the text writer agrees with the tree";
  s.version = FileVersion{-1500000000, 0, 7, std::nullopt};
  EXPECT_EQ(dumpJson(toJson(s)["version"]), R"({"mtimeNs":"-1500000000","size":0,"fileId":"7"})");
  EXPECT_EQ(toJsonText(s), dumpJson(toJson(s)));
  // The bytes' hash, where the record's maker had them: 16 hex digits, leading zeros kept.
  s.version = FileVersion{5, 3, 7, 0x00ab0000000000cdULL};
  EXPECT_EQ(dumpJson(toJson(s)["version"]), R"({"mtimeNs":"5","size":3,"fileId":"7","hash":"00ab0000000000cd"})");
  EXPECT_EQ(toJsonText(s), dumpJson(toJson(s)));
}

TEST(ReportJson, NamesThatAreNotUtf8BecomeReplacementCharacters) {
  ReportSummary s = daily();
  s.setTexts(s.type(), s.dateKey(), "a\xff", s.ext(), "1220-a\xff.txt", "2026/1220-a\xff.txt", "/d/2026/1220-a\xff.txt");
  const auto json = toJson(s);
  EXPECT_EQ(json["title"], "a\uFFFD");
  EXPECT_EQ(json["fileName"], "1220-a\uFFFD.txt");
  EXPECT_EQ(json["relPath"], "2026/1220-a\uFFFD.txt");
  EXPECT_EQ(json["fullPath"], "/d/2026/1220-a\uFFFD.txt");
  EXPECT_NO_THROW((void)json.dump());  // strict encoding succeeds: the text is valid now

  ReportDocument doc;
  doc.content = "Shift_JIS \x93\xfa\x95\xf1";
  EXPECT_EQ(toJson(doc)["content"], "Shift_JIS \uFFFD\uFFFD\uFFFD\uFFFD");
}


// The direct writer must give the tree's bytes for every record, so a field added to the
// records or a text that escapes differently shows here.
TEST(ReportJson, TextWriterGivesTheTreesBytes) {
  using namespace std::string_literals;
  ReportSummary awkward = daily();
  awkward.setTexts(awkward.type(), awkward.dateKey(), "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f end", awkward.ext(),
                   "1220-\xff\xfe\xc3.txt",                // bad bytes, a truncated sequence at the end
                   "2026/\xed\xa0\x80\xc0\xaf.txt",       // a surrogate and an overlong form
                   "/d/😀/\xf4\x90\x80\x80");              // above U+10FFFF
  // Three-byte forms at the edges: the first and last plain leads, an overlong form, the last
  // code point before the surrogates, a truncated sequence, and a plain lead at the very end.
  ReportSummary threeByte = daily();
  threeByte.setTexts(threeByte.type(), threeByte.dateKey(), "\xe1\x80\x80\xec\xbf\xbf\xee\x80\x80\xef\xbf\xbf",
                     threeByte.ext(), "\xe0\x80\xaf\xe0\xa0\x80\xed\x9f\xbf.txt", "2026/\xe3\x81\xe3\x81\x82",
                     "/d/\xef\xbf\xbd\xe3\x81\x82\xe3\x81");
  awkward.year = -9223372036854775807 - 1;
  awkward.day = 9223372036854775807;
  ReportDocument doc;
  static_cast<ReportSummary&>(doc) = awkward;
  doc.content = "本文\0\n\"<b>\"\r\n\x93\xfa"s;
  doc.isCreated = true;
  doc.copiedFrom = "2026-12-18";
  const MonthGroup empty{2026, 12, "2026-12", "2026年12月", false, std::nullopt, {}};
  const MonthGroup full{1, 2, "0001-02", "0001年02月", true, awkward, {daily(), awkward, ReportSummary{}}};

  const struct {
    const char* name;
    std::string text;
    std::string tree;
  } rows[] = {
      {"summary", toJsonText(daily()), dumpJson(toJson(daily()))},
      {"escapes and bad bytes", toJsonText(awkward), dumpJson(toJson(awkward))},
      {"three-byte forms", toJsonText(threeByte), dumpJson(toJson(threeByte))},
      {"empty summary", toJsonText(ReportSummary{}), dumpJson(toJson(ReportSummary{}))},
      {"document", toJsonText(doc), dumpJson(toJson(doc))},
      {"empty document", toJsonText(ReportDocument{}), dumpJson(toJson(ReportDocument{}))},
      {"empty month", toJsonText(empty), dumpJson(toJson(empty))},
      {"full month", toJsonText(full), dumpJson(toJson(full))},
      {"listing", toJsonText(std::vector<MonthGroup>{empty, full}), dumpJson(toJson(std::vector<MonthGroup>{empty, full}))},
      {"empty listing", toJsonText(std::vector<MonthGroup>{}), dumpJson(toJson(std::vector<MonthGroup>{}))},
  };
  for (const auto& row : rows) EXPECT_EQ(row.text, row.tree) << row.name;
  // The tree itself is strict JSON of valid UTF-8, so the comparison is against real output.
  EXPECT_NO_THROW((void)toJson(doc).dump());
}

// A document's pieces, read out in parts or joined, give the text writer's bytes, whether its
// content is short and written at once or long and written only as the parts are read.
TEST(ReportJson, DocumentPiecesGiveTheTextWritersBytes) {
  using namespace std::string_literals;
  ReportDocument doc;
  static_cast<ReportSummary&>(doc) = daily();
  doc.version = FileVersion{5, 3, 7, 0x00ab0000000000cdULL};
  doc.copiedFrom = "2026-12-18";
  const std::string unit = "本文\0\n\"<b>\"\r\n\x93\xfa 😀\t"s;
  const struct {
    const char* what;
    std::string content;
  } rows[] = {
      {"empty", ""},
      {"short", unit},
      {"long", [&] {
         std::string long_;
         while (long_.size() < 300 * 1024) long_ += unit;
         return long_;
       }()},
  };
  for (const auto& row : rows) {
    doc.content = row.content;
    const std::string want = toJsonText(doc);
    const JsonPieces pieces = toJsonPieces(doc);
    EXPECT_EQ(pieces.joined(), want) << row.what;
    EXPECT_EQ(pieces.size(), want.size()) << row.what;
    JsonPieces::Reader reader(pieces, 1000);
    std::string read;
    for (std::string_view next = reader.next(); !next.empty(); next = reader.next()) read += next;
    EXPECT_EQ(read, want) << row.what;
  }
}

}  // namespace
}  // namespace tomeliq
