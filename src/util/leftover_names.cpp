/*
 * Builds the names of temporary files and kept copies, and takes them apart again. The parser
 * consumes a shrinking view from the left, literal by literal and number by number, and gives
 * nothing as soon as one part does not fit. The formats in the two builders and the order of the
 * parser's steps must therefore change together. splitKeptCopy then uses the parsed old size to
 * cut a copy's content in two.
 */
#include "util/leftover_names.h"

#include <cstdio>

namespace tomeliq {

namespace {

constexpr std::string_view kPrefix = ".tomeliq-";

// Reads digits of the given base up to the next character that is not one; none is a failure.
bool takeNumber(std::string_view& rest, int base, std::uint64_t& out) {
  std::size_t i = 0;
  std::uint64_t value = 0;
  // At most 16 hex or 20 decimal digits, the longest a 64-bit value needs. Further digits stay in
  // `rest`, where the literal expected next does not match them.
  for (; i < rest.size() && i < 16 + (base == 10 ? 4 : 0); ++i) {
    const char c = rest[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      break;
    }
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  if (i == 0) return false;
  // `rest` and `out` change only on success.
  rest.remove_prefix(i);
  out = value;
  return true;
}

bool take(std::string_view& rest, std::string_view literal) {
  if (!rest.starts_with(literal)) return false;
  rest.remove_prefix(literal.size());
  return true;
}

}  // namespace

std::string temporaryName(std::uint64_t pid, std::uint64_t n) {
  // The longest name has 54 characters: 9 for the prefix, twice 20 digits, a dash and the ending.
  char name[64];
  std::snprintf(name, sizeof name, ".tomeliq-%llu-%llu.tmp", static_cast<unsigned long long>(pid),
                static_cast<unsigned long long>(n));
  return name;
}

std::string keptCopyName(std::uint64_t pid, std::uint64_t n, std::uint64_t fileNumber, std::uint64_t newHash,
                         std::uint64_t oldSize) {
  // At most 106 characters, with two decimal numbers of 20 digits and three hex ones of 16.
  char name[128];
  std::snprintf(name, sizeof name, ".tomeliq-%llu-%llu-%llx-%016llx-%llx.keep", static_cast<unsigned long long>(pid),
                static_cast<unsigned long long>(n), static_cast<unsigned long long>(fileNumber),
                static_cast<unsigned long long>(newHash), static_cast<unsigned long long>(oldSize));
  return name;
}

// ".tomeliq-12-3-1f-00000000000000ab-400.keep" gives pid 12, file number 31, hash 171 and old size
// 1024. The second number must be there but is not handed on.
std::optional<LeftoverName> parseLeftoverName(std::string_view name) {
  std::string_view rest = name;
  LeftoverName out;
  std::uint64_t n = 0;
  if (!take(rest, kPrefix) || !takeNumber(rest, 10, out.pid) || !take(rest, "-") || !takeNumber(rest, 10, n)) {
    return std::nullopt;
  }
  if (rest == ".tmp") return out;
  out.kind = LeftoverName::Kind::keptCopy;
  if (!take(rest, "-") || !takeNumber(rest, 16, out.fileNumber) || !take(rest, "-") ||
      !takeNumber(rest, 16, out.newHash)) {
    return std::nullopt;
  }
  // The old size may be absent, which leaves out.oldSize empty; a dash without hex digits after it
  // is refused.
  if (std::uint64_t oldSize = 0; take(rest, "-")) {
    if (!takeNumber(rest, 16, oldSize)) return std::nullopt;
    out.oldSize = oldSize;
  }
  if (rest != ".keep") return std::nullopt;
  return out;
}

KeptBytes splitKeptCopy(std::string_view content, const LeftoverName& name) noexcept {
  // A copy shorter than its name says was not made by us whole: all of it counts as old.
  if (!name.oldSize || *name.oldSize > content.size()) return {content, std::nullopt};
  // The check above bounds the value by content.size(), so the cast loses nothing.
  const auto oldSize = static_cast<std::size_t>(*name.oldSize);
  // Both parts are views into `content`, which must outlive them. An old size equal to the whole
  // length gives an empty `next`, not a missing one.
  return {content.substr(0, oldSize), content.substr(oldSize)};
}

}  // namespace tomeliq
