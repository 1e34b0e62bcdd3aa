#include "util/unicode_space.h"

#include <gtest/gtest.h>

#include <string>

namespace tomeliq {
namespace {

TEST(IsSpace, ExactlyTheBackendSet) {
  const char32_t spaces[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005,
                             0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : spaces) EXPECT_TRUE(isSpace(c)) << std::hex << static_cast<unsigned>(c);

  // Neighbours of the ranges and look-alikes that are not white space here.
  const char32_t others[] = {0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x9F, 0xA1, 0x180E, 0x1FFF, 0x200B,
                             0x200C, 0x2027, 0x202A, 0x2060, 0x2FFF, 0x3001, 0xFEFF, 'a', 0};
  for (char32_t c : others) EXPECT_FALSE(isSpace(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(TrimSpace, RemovesOuterWhiteSpaceOnly) {
  struct Row {
    std::string in;
    std::string want;
  };
  const Row rows[] = {
      {"", ""},
      {"abc", "abc"},
      {"  abc  ", "abc"},
      {"\t\r\n abc \v\f", "abc"},
      {"\u3000日報\u3000", "日報"},
      {"a b\u3000c", "a b\u3000c"},                   // inner white space stays
      {"\u00a0\u2028x\u2029\u202f\u205f", "x"},
      {"\u0085x\u1680", "x"},
      {"\u200bx\u200b", "\u200bx\u200b"},             // zero-width space is not white space
      {"\u3000\u3000\u3000", ""},
      {" \xff ", "\xff"},                             // a bad byte ends the trim and stays
      {"\xe3\x80 x", "\xe3\x80 x"},                   // truncated U+3000 is not white space
      {"x \xe3\x80", "x \xe3\x80"},
      {"x\xc2\xa0", "x"},
  };
  for (const Row& row : rows) EXPECT_EQ(trimSpace(row.in), row.want) << "input: " << row.in;
}

}  // namespace
}  // namespace tomeliq
