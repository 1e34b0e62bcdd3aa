/*
 * Checks how a file's bytes are recognised as UTF-8 or code page 932, turned into UTF-8 text and
 * turned back for saving. One sample, held both as bytes and as text, runs through detection,
 * decoding and encoding, so the three must agree on it. Refused saves are checked by message and
 * error kind, and the piecewise UTF-8 check is measured against detection of the whole text.
 */
#include "util/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace tomeliq {
namespace {

// "日報の本文 ～①Ⅰｱソ表\x" as Windows writes it in code page 932: kanji, kana, the NEC row-13
// signs, a half-width kana, and "ソ" and "表", whose second byte is the backslash's.
const std::string kCp932Bytes =
    "\x93\xfa\x95\xf1\x82\xcc\x96\x7b\x95\xb6\x20\x81\x60\x87\x40\x87\x54\xb1\x83\x5c\x95\x5c\x5c\x78";
const std::string kCp932Text = "日報の本文 ～①Ⅰｱソ表\\x";

TEST(TextEncoding, DetectsUtf8ThenCp932ThenNeither) {
  struct Row {
    const char* name;
    std::string bytes;
    TextEncoding want;
  };
  // UTF-8 is tried first, so empty and ASCII input, which would fit both encodings, counts as
  // UTF-8. A second byte in code page 932 starts at 0x40, so 0x81 before a line feed fits neither.
  const Row rows[] = {
      {"empty", "", TextEncoding::utf8},
      {"ASCII", "plain\r\n", TextEncoding::utf8},
      {"UTF-8", "日報の本文", TextEncoding::utf8},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF日報", TextEncoding::utf8},
      {"Shift_JIS", kCp932Bytes, TextEncoding::cp932},
      {"half-width kana alone", "\xb1\xb2\xb3", TextEncoding::cp932},
      {"a lead byte without its second byte", "abc\x82", TextEncoding::unknown},
      {"a lead byte before a line feed", "\x81\x0a", TextEncoding::unknown},
  };
  for (const Row& r : rows) EXPECT_EQ(detectEncoding(r.bytes), r.want) << r.name;
}

TEST(TextEncoding, DecodesEachEncodingAndKeepsUtf8AsItIs) {
  const DecodedText sjis = decodeFileText(kCp932Bytes);
  EXPECT_EQ(sjis.encoding, TextEncoding::cp932);
  EXPECT_EQ(sjis.text, kCp932Text);

  const DecodedText bom = decodeFileText("\xEF\xBB\xBF日報\r\n");
  EXPECT_EQ(bom.encoding, TextEncoding::utf8);
  EXPECT_EQ(bom.text, "\xEF\xBB\xBF日報\r\n");

  // The stray lead byte becomes U+FFFD without swallowing its neighbour: the line feed after 0x81
  // survives, and four bytes in give six out.
  const DecodedText neither = decodeFileText("ok\x81\x0a");
  EXPECT_EQ(neither.encoding, TextEncoding::unknown);
  EXPECT_EQ(neither.text, "ok\xEF\xBF\xBD\n");
}

TEST(TextEncoding, EncodesCp932BackToTheSameBytes) {
  auto bytes = encodeFileText(kCp932Text, TextEncoding::cp932);
  ASSERT_TRUE(bytes) << bytes.error().message;
  // Code page 932 has two codes for some characters, Ⅰ among them, so the encoder must pick 87 54
  // here for the bytes to come back unchanged.
  EXPECT_EQ(*bytes, kCp932Bytes);
  EXPECT_EQ(encodeFileText("日報", TextEncoding::utf8).value(), "日報");
  EXPECT_EQ(encodeFileText("", TextEncoding::cp932).value(), "");
}

TEST(TextEncoding, RefusesACharacterCp932CannotHoldAndNamesIt) {
  struct Row {
    std::string text;
    std::string named;
  };
  // The message names the character that does not fit and its code point. One beyond U+FFFF is
  // named whole, not as two surrogates, and a byte-order mark is refused like the others instead
  // of being dropped.
  const Row rows[] = {
      {"日報😀です", "「😀」(U+1F600)"},
      {"𠮷野家", "「𠮷」(U+20BB7)"},
      {"caf\xC3\xA9 ok", "「\xC3\xA9」(U+00E9)"},
      {"\xEF\xBB\xBF" "日報", "「\xEF\xBB\xBF」(U+FEFF)"},
  };
  for (const Row& r : rows) {
    auto bytes = encodeFileText(r.text, TextEncoding::cp932);
    ASSERT_FALSE(bytes) << r.text;
    EXPECT_EQ(bytes.error().message,
              "このファイルは Shift_JIS (CP932) で保存されているため、Shift_JIS で表せない文字" + r.named +
                  " を含む内容は保存できません");
    EXPECT_TRUE(bytes.error().is(ErrorKind::invalidInput)) << r.text;
  }
  // Even plain ASCII is refused here, and as read-only instead of invalid input: the obstacle is
  // the file's encoding, not the text.
  const auto unknown = encodeFileText("x", TextEncoding::unknown);
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().is(ErrorKind::readOnly));
}

// Pieces cut anywhere, a sequence split across two or more of them included, give the answer
// of the whole.
TEST(Utf8Checker, AgreesWithTheWholeWhereverThePiecesAreCut) {
  const std::string texts[] = {"", "ascii", "日報😀é\r\n", "\xEF\xBB\xBF本文", kCp932Bytes, "ok\xE6\x97",
                               "\x80lead", "a\xF0\x9F\x98", "\xC0\x80", "😀😀"};
  for (const std::string& text : texts) {
    const bool whole = detectEncoding(text) == TextEncoding::utf8;
    // The cut runs from 0 to the full size, so an empty first or last piece is fed too and must
    // not change the answer.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      Utf8Checker check;
      check.feed(std::string_view(text).substr(0, cut));
      check.feed(std::string_view(text).substr(cut));
      EXPECT_EQ(check.valid(), whole) << text << " cut at " << cut;
    }
    // Here 😀 arrives over four feeds, so a sequence's state must outlast several calls. A text
    // that ends within a sequence must come out invalid though no wrong byte was fed.
    Utf8Checker byteByByte;
    for (const char c : text) byteByByte.feed(std::string_view(&c, 1));
    EXPECT_EQ(byteByByte.valid(), whole) << text << " byte by byte";
  }
}

TEST(TextEncoding, NamesEachEncodingForTheRecord) {
  EXPECT_STREQ(encodingName(TextEncoding::utf8), "utf-8");
  EXPECT_STREQ(encodingName(TextEncoding::cp932), "cp932");
  EXPECT_STREQ(encodingName(TextEncoding::unknown), "unknown");
}

}  // namespace
}  // namespace tomeliq
