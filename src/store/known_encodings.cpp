#include "store/known_encodings.h"

#include <array>
#include <mutex>
#include <utility>

namespace tomeliq {

namespace {

// A few open reports per window: a small ring is enough, and the oldest falls out first.
constexpr std::size_t kRemembered = 64;

struct Memo {
  std::mutex mutex;
  std::array<std::pair<std::uint64_t, TextEncoding>, kRemembered> entries{};
  std::size_t used = 0;
  std::size_t next = 0;
};

Memo& memo() {
  static Memo m;
  return m;
}

struct Versions {
  std::mutex mutex;
  std::array<std::pair<std::string, FileVersion>, kRemembered> entries{};
  std::size_t used = 0;
  std::size_t next = 0;
};

Versions& versions() {
  static Versions v;
  return v;
}

}  // namespace

void rememberEncoding(std::uint64_t bytesHash, TextEncoding encoding) {
  Memo& m = memo();
  std::lock_guard lock(m.mutex);
  for (std::size_t i = 0; i < m.used; ++i) {
    if (m.entries[i].first == bytesHash) {
      m.entries[i].second = encoding;
      return;
    }
  }
  m.entries[m.next] = {bytesHash, encoding};
  m.next = (m.next + 1) % kRemembered;
  if (m.used < kRemembered) ++m.used;
}

std::optional<TextEncoding> knownEncoding(std::uint64_t bytesHash) {
  Memo& m = memo();
  std::lock_guard lock(m.mutex);
  for (std::size_t i = 0; i < m.used; ++i) {
    if (m.entries[i].first == bytesHash) return m.entries[i].second;
  }
  return std::nullopt;
}

void rememberVersion(const std::string& path, const FileVersion& version) {
  if (!version.hash) return;
  Versions& v = versions();
  std::lock_guard lock(v.mutex);
  for (std::size_t i = 0; i < v.used; ++i) {
    if (v.entries[i].first == path) {
      v.entries[i].second = version;
      return;
    }
  }
  v.entries[v.next] = {path, version};
  v.next = (v.next + 1) % kRemembered;
  if (v.used < kRemembered) ++v.used;
}

std::optional<TextEncoding> knownEncodingAt(const std::string& path, const FileVersion& stamp) {
  std::optional<std::uint64_t> hash;
  {
    Versions& v = versions();
    std::lock_guard lock(v.mutex);
    for (std::size_t i = 0; i < v.used; ++i) {
      if (v.entries[i].first == path && v.entries[i].second.sameStamp(stamp)) hash = v.entries[i].second.hash;
    }
  }
  if (!hash) return std::nullopt;
  return knownEncoding(*hash);
}

}  // namespace tomeliq
