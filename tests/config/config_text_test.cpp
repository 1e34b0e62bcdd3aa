/*
 * Pins the exact text of the configuration file and the way it is read back. The encoding tests
 * compare the text itself, so a change of key order, indent or escaping shows up here. The
 * decoding tests overlay JSON on a given record and look at the resulting fields or at the error.
 * A round trip joins both directions, so the escapes written must be ones the reader understands.
 */
#include <gtest/gtest.h>

#include "config/config_json.h"
#include "test_env.h"

namespace tomeliq {
namespace {

// Takes the title already quoted and escaped, so a row spells the expected characters itself. The
// other four values are fixed and must stay the same as those EscapesTexts encodes.
std::string fileWithTitle(const std::string& escapedTitle) {
  return "{\n  \"dataDir\": \"/d\",\n  \"defaultExt\": \"txt\",\n  \"defaultTitle\": " + escapedTitle +
         ",\n  \"fontFamily\": \"f\",\n  \"fontSize\": 14\n}";
}

TEST(EncodeConfigText, SevenLinesWithoutFinalNewline) {
  const std::string text = encodeConfigText({"C:\\Users\\me\\Documents\\DailyReport", "txt", "日報", "Yu Gothic UI", 14});
  EXPECT_EQ(text,
            "{\n"
            "  \"dataDir\": \"C:\\\\Users\\\\me\\\\Documents\\\\DailyReport\",\n"
            "  \"defaultExt\": \"txt\",\n"
            "  \"defaultTitle\": \"日報\",\n"
            "  \"fontFamily\": \"Yu Gothic UI\",\n"
            "  \"fontSize\": 14\n"
            "}");
}

TEST(EncodeConfigText, EscapesTexts) {
  struct Row {
    std::string title;
    std::string escaped;
  };
  const Row rows[] = {
      {"plain", R"("plain")"},
      {"a\\b", R"("a\\b")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"<b>&</b>", R"("\u003cb\u003e\u0026\u003c/b\u003e")"},
      {"a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
      {"tab\tnl\ncr\rbs\bff\f", R"("tab\tnl\ncr\rbs\bff\f")"},
      {std::string("nul\x01\x1f", 5), R"("nul\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"日報・月報 😀", R"("日報・月報 😀")"},
      {"bad\xFF\xC3", R"("bad\ufffd\ufffd")"},
      {"", R"("")"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(encodeConfigText({"/d", "txt", r.title, "f", 14}), fileWithTitle(r.escaped)) << r.escaped;
  }
}

TEST(EncodeConfigText, FontSizeIsAPlainInteger) {
  for (std::int64_t size : {10, 36, -7, 0}) {
    const std::string text = encodeConfigText({"/d", "txt", "t", "f", size});
    // The closing "\n}" in the search text proves that the number ends there; "10.0" would not
    // match for 10.
    EXPECT_NE(text.find("\"fontSize\": " + std::to_string(size) + "\n}"), std::string::npos) << text;
  }
}

TEST(EncodeConfigText, ReadsBackAsTheSameSettings) {
  const AppConfig rows[] = {
      {"/d", "txt", "日報", "Yu Gothic UI", 14},
      {"C:\\a\\b", "md", "", "MS Gothic", 36},
      {"/x<y>&z\u2028", "txt", "\"q\"\t\x01", "BIZ UDPGothic", 10},
  };
  for (const AppConfig& c : rows) {
    const auto back = decodeConfigText(encodeConfigText(c), AppConfig{});
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, c) << c.DataDir;
  }
}

TEST(ApplyConfigJson, StartsFromTheGivenRecord) {
  // The bridge decodes into an empty record: absent keys stay empty or 0, nothing is defaulted.
  const auto got = decodeConfigText(R"({"fontFamily": "Meiryo", "DEFAULTEXT": "md"})", AppConfig{});
  // "DEFAULTEXT" fills the defaultExt field, so letter case in keys is ignored.
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, (AppConfig{"", "md", "", "Meiryo", 0}));
}

TEST(ApplyConfigJson, ErrorNamesTheKeyAndTheFault) {
  struct Row {
    std::string text;
    std::string inMessage;
  };
  // Numbers are not coerced: 14.5 is refused rather than rounded, and "14" in quotes is not taken
  // as 14.
  const Row rows[] = {
      {R"({"fontSize": 14.5})", "fontSize"},
      {R"({"fontSize": "14"})", "string"},
      {R"({"dataDir": 1})", "dataDir"},
      {R"([1])", "object"},
      {"{", "JSON"},
  };
  for (const Row& r : rows) {
    const auto got = decodeConfigText(r.text, AppConfig{});
    ASSERT_FALSE(got.has_value()) << r.text;
    EXPECT_NE(got.error().message.find(r.inMessage), std::string::npos) << r.text << " -> " << got.error().message;
    // Broken JSON and a wrong value type share one error kind; only the message tells them apart.
    EXPECT_TRUE(got.error().is(ErrorKind::invalidInput)) << r.text;
  }
}

TEST(ConfigToJson, HasTheFileKeysInOrder) {
  const auto j = configToJson({"/d", "md", "t", "f", 20});
  EXPECT_EQ(j.dump(), R"({"dataDir":"/d","defaultExt":"md","defaultTitle":"t","fontFamily":"f","fontSize":20})");
}

}  // namespace
}  // namespace tomeliq
