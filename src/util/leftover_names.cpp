#include "util/leftover_names.h"

#include <cstdio>

namespace tomeliq {

namespace {

constexpr std::string_view kPrefix = ".tomeliq-";

// Reads digits of the given base up to the next character that is not one; none is a failure.
bool takeNumber(std::string_view& rest, int base, std::uint64_t& out) {
  std::size_t i = 0;
  std::uint64_t value = 0;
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
  char name[64];
  std::snprintf(name, sizeof name, ".tomeliq-%llu-%llu.tmp", static_cast<unsigned long long>(pid),
                static_cast<unsigned long long>(n));
  return name;
}

std::string keptCopyName(std::uint64_t pid, std::uint64_t n, std::uint64_t fileNumber, std::uint64_t newHash) {
  char name[96];
  std::snprintf(name, sizeof name, ".tomeliq-%llu-%llu-%llx-%016llx.keep", static_cast<unsigned long long>(pid),
                static_cast<unsigned long long>(n), static_cast<unsigned long long>(fileNumber),
                static_cast<unsigned long long>(newHash));
  return name;
}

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
      !takeNumber(rest, 16, out.newHash) || rest != ".keep") {
    return std::nullopt;
  }
  return out;
}

std::uint64_t textHash(std::string_view bytes) noexcept {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace tomeliq
