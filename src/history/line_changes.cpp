#include "history/line_changes.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace tomeliq {

namespace {

// Each line as a small number, equal lines the same number in both texts.
std::vector<std::int32_t> lineIds(std::string_view text, std::unordered_map<std::string_view, std::int32_t>& ids) {
  std::vector<std::int32_t> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto [it, inserted] = ids.try_emplace(line, static_cast<std::int32_t>(ids.size()));
    out.push_back(it->second);
    start = end;
  }
  return out;
}

// Myers's greedy search for the length of the shortest edit script, giving up past `limit`.
std::int64_t editDistance(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b,
                          std::int64_t limit) {
  const std::int64_t n = static_cast<std::int64_t>(a.size());
  const std::int64_t m = static_cast<std::int64_t>(b.size());
  const std::int64_t max = std::min(n + m, limit);
  std::vector<std::int64_t> v(static_cast<std::size_t>(2 * max + 3), 0);
  const std::int64_t off = max + 1;
  for (std::int64_t d = 0; d <= max; ++d) {
    for (std::int64_t k = -d; k <= d; k += 2) {
      std::int64_t x;
      if (k == -d || (k != d && v[static_cast<std::size_t>(off + k - 1)] < v[static_cast<std::size_t>(off + k + 1)])) {
        x = v[static_cast<std::size_t>(off + k + 1)];
      } else {
        x = v[static_cast<std::size_t>(off + k - 1)] + 1;
      }
      std::int64_t y = x - k;
      while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) ++x, ++y;
      v[static_cast<std::size_t>(off + k)] = x;
      if (x >= n && y >= m) return d;
    }
  }
  return -1;
}

}  // namespace

LineChanges lineChanges(std::string_view before, std::string_view after) {
  std::unordered_map<std::string_view, std::int32_t> ids;
  std::vector<std::int32_t> a = lineIds(before, ids);
  std::vector<std::int32_t> b = lineIds(after, ids);
  // Common head and tail cost nothing; most edits touch a few lines in the middle.
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  a = std::vector<std::int32_t>(a.begin() + static_cast<std::ptrdiff_t>(head), a.end() - static_cast<std::ptrdiff_t>(tail));
  b = std::vector<std::int32_t>(b.begin() + static_cast<std::ptrdiff_t>(head), b.end() - static_cast<std::ptrdiff_t>(tail));
  const auto n = static_cast<std::int64_t>(a.size());
  const auto m = static_cast<std::int64_t>(b.size());
  // Past a few thousand differing lines the exact figure is not worth the time: count all.
  const std::int64_t d = editDistance(a, b, 4096);
  if (d < 0) return {m, n};
  const std::int64_t common = (n + m - d) / 2;
  return {m - common, n - common};
}

}  // namespace tomeliq
