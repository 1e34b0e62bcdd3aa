/*
 * Builds the names under which a second version of a file is kept beside it, and writes such
 * copies. keepConflictCopy fixes one stamp, then tries conflictCopyName with rising numbers until
 * createFileExclusive finds a free name. conflictCopyPrefix and isReportConflictCopyName recognise
 * those names again, so all three must agree on the mark and on its place after the digits.
 */
#include "util/conflict_copy.h"

#include <cstdio>

#include "util/file_io.h"
#include "util/local_time.h"
#include "util/paths.h"

namespace tomeliq {

namespace {

constexpr std::string_view kConflictMark = ".conflict-";

std::size_t leadingDigitCount(std::string_view name) {
  std::size_t n = 0;
  while (n < name.size() && name[n] >= '0' && name[n] <= '9') ++n;
  return n;
}

}  // namespace

std::string conflictCopyName(std::string_view fileName, std::string_view stamp, int n) {
  std::size_t cut = leadingDigitCount(fileName);
  // With no digits the mark goes before the last dot: "notes.txt" gives
  // "notes.conflict-<stamp>.txt". A name whose only dot comes first, such as ".profile", takes it
  // at the end.
  if (cut == 0) {
    const std::size_t dot = fileName.rfind('.');
    cut = dot == std::string_view::npos || dot == 0 ? fileName.size() : dot;
  }
  std::string name;
  // 16 covers the mark's ten characters, "-99" and the joining hyphen.
  name.reserve(fileName.size() + stamp.size() + 16);
  name.append(fileName.substr(0, cut)).append(kConflictMark).append(stamp);
  if (n > 1) name.append("-").append(std::to_string(n));
  const std::string_view rest = fileName.substr(cut);
  // The leading digits are followed by "-title" or ".ext"; a dot after the stamp would read
  // as the extension, so the title's hyphen is what joins them.
  if (!rest.empty() && rest.front() != '-' && rest.front() != '.') name.push_back('-');
  name.append(rest);
  return name;
}

std::string conflictCopyPrefix(std::string_view leadingDigits) {
  return std::string(leadingDigits).append(kConflictMark);
}

bool isReportConflictCopyName(std::string_view name) {
  const std::size_t digits = leadingDigitCount(name);
  // The count takes the whole run of digits, so a name starting with three or six never passes.
  return (digits == 2 || digits == 4) && name.substr(digits).starts_with(kConflictMark);
}

std::string conflictStamp(std::chrono::system_clock::time_point now) {
  const std::tm t = localTime(now);
  char stamp[32];
  // tm_year counts from 1900 and tm_mon from 0; zero-padded fields keep the names of copies in
  // time order.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return stamp;
}

Result<std::string> keepConflictCopy(const std::string& folder, std::string_view fileName, std::string_view bytes,
                                     std::chrono::system_clock::time_point now) {
  const std::string stamp = conflictStamp(now);
  // Two conflicts within one second keep both copies.
  for (int n = 1; n <= 99; ++n) {
    std::string path = joinPath(folder, conflictCopyName(fileName, stamp, n));
    auto placed = createFileExclusive(path, bytes);
    // Only a taken name leads to the next number; another failure would likely repeat, so it ends
    // the loop.
    if (!placed) return std::unexpected(placed.error());
    if (*placed == Placement::placed) return path;
  }
  return fail(ErrorKind::nameTaken, "同名のファイルが既に存在します: " + conflictCopyName(fileName, stamp, 99));
}

}  // namespace tomeliq
