#include "util/paths.h"

#include <algorithm>
#include <cstring>

namespace tomeliq {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool hasSeparator(std::string_view s) { return s.find_first_of("\\/") != std::string_view::npos; }
#else
constexpr char kSeparator = '/';
bool isSeparator(char c) { return c == '/'; }
bool hasSeparator(std::string_view s) { return s.find('/') != std::string_view::npos; }
#endif

// Copies the part of `path` that ".." never folds into `out` and gives its length in
// `path`: the leading separator; on Windows also a drive ("C:") and a share
// ("\\server\share").
std::size_t copyRoot(std::string_view path, std::string& out) {
  std::size_t r = 0;
#ifdef _WIN32
  const char c = path[0];
  if (path.size() >= 2 && path[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
    out.append(path.substr(0, 2));
    r = 2;
  } else if (path.size() > 2 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2])) {
    out.append(2, kSeparator);
    r = 2;
    for (int part = 0; part < 2; ++part) {  // server, then share
      if (part == 1) {
        if (r == path.size()) break;
        out.push_back(kSeparator);
        ++r;
      }
      while (r < path.size() && !isSeparator(path[r])) out.push_back(path[r++]);
    }
  }
#endif
  if (r < path.size() && isSeparator(path[r])) {
    out.push_back(kSeparator);
    ++r;
  }
  return r;
}

}  // namespace

char pathSeparator() noexcept { return kSeparator; }

bool isAbsolutePath(std::string_view path) noexcept {
  if (path.empty()) return false;
#ifdef _WIN32
  const char c = path[0];
  const bool drive = path.size() >= 3 && path[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  if (drive) return isSeparator(path[2]);
  // "\\server\share"; a lone leading separator is relative to the current drive.
  return path.size() > 2 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]);
#else
  return path[0] == '/';
#endif
}

std::string cleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const std::size_t n = path.size();
  std::string out;
  out.reserve(n);
  std::size_t r = copyRoot(path, out);
  const std::size_t rootSize = out.size();
  const bool rooted = rootSize > 0 && out.back() == kSeparator;
  // `floor` is how far a ".." may fold back: past the root, or past leading ".." elements.
  std::size_t floor = out.size();
  while (r < n) {
    if (isSeparator(path[r])) {
      ++r;
    } else if (path[r] == '.' && (r + 1 == n || isSeparator(path[r + 1]))) {
      ++r;
    } else if (path[r] == '.' && path[r + 1] == '.' && (r + 2 == n || isSeparator(path[r + 2]))) {
      r += 2;
      if (out.size() > floor) {
        std::size_t w = out.size() - 1;
        while (w > floor && out[w] != kSeparator) --w;
        out.resize(w);
      } else if (!rooted) {
        if (out.size() > rootSize) out.push_back(kSeparator);
        out.append("..");
        floor = out.size();
      }
    } else {
      if (out.size() > rootSize) out.push_back(kSeparator);
      while (r < n && !isSeparator(path[r])) out.push_back(path[r++]);
    }
  }
  if (out.empty()) return ".";
  return out;
}

std::string joinPath(std::string_view a, std::string_view b) { return joinPath(a, b, {}); }

std::string joinPath(std::string_view a, std::string_view b, std::string_view c) {
  std::string joined;
  joined.reserve(a.size() + b.size() + c.size() + 2);
  for (std::string_view part : {a, b, c}) {
    if (part.empty()) continue;
    if (!joined.empty()) joined.push_back(kSeparator);
    joined.append(part);
  }
  if (joined.empty()) return joined;
  return cleanPath(joined);
}

bool joinsPlainly(std::string_view cleanDir, std::string_view name) noexcept {
  const bool plainName = !name.empty() && name != "." && name != ".." && !hasSeparator(name);
  // A folder that ends in an ordinary element takes the name after one separator, which is
  // what cleaning the joined text would give; a root, a drive or "." needs the full rules.
  const bool ordinaryDir = !cleanDir.empty() && cleanDir != "." && !isSeparator(cleanDir.back()) &&
                           cleanDir.back() != ':';
  return plainName && ordinaryDir;
}

std::string childPath(std::string_view cleanDir, std::string_view name) {
  if (!joinsPlainly(cleanDir, name)) return joinPath(cleanDir, name);
  std::string path;
  path.resize(cleanDir.size() + 1 + name.size());
  char* p = path.data();
  std::memcpy(p, cleanDir.data(), cleanDir.size());
  p[cleanDir.size()] = kSeparator;
  std::memcpy(p + cleanDir.size() + 1, name.data(), name.size());
  return path;
}

std::string_view baseName(std::string_view path) noexcept {
  std::size_t i = path.size();
  while (i > 0 && !isSeparator(path[i - 1])) --i;
  return path.substr(i);
}

std::string parentDir(std::string_view path) {
  std::size_t i = path.size();
  while (i > 0 && !isSeparator(path[i - 1])) --i;
  if (i == 0) return ".";
  return cleanPath(path.substr(0, i));
}

}  // namespace tomeliq
