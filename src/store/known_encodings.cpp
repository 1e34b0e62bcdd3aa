#include "store/known_encodings.h"

#include <array>
#include <mutex>
#include <utility>

namespace tomeliq {

namespace {

// A few open reports per window: a small ring is enough, and the oldest falls out first.
constexpr std::size_t kRemembered = 64;

// Values by key, each key at most once; a new key takes the oldest one's place when full.
template <class Key, class Value>
class Ring {
 public:
  void put(const Key& key, const Value& value) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < used_; ++i) {
      if (entries_[i].first == key) {
        entries_[i].second = value;
        return;
      }
    }
    entries_[next_] = {key, value};
    next_ = (next_ + 1) % kRemembered;
    if (used_ < kRemembered) ++used_;
  }

  [[nodiscard]] std::optional<Value> find(const Key& key) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < used_; ++i) {
      if (entries_[i].first == key) return entries_[i].second;
    }
    return std::nullopt;
  }

 private:
  std::mutex mutex_;
  std::array<std::pair<Key, Value>, kRemembered> entries_{};
  std::size_t used_ = 0;
  std::size_t next_ = 0;
};

Ring<std::uint64_t, TextEncoding>& encodings() {
  static Ring<std::uint64_t, TextEncoding> r;
  return r;
}

Ring<std::string, FileVersion>& versions() {
  static Ring<std::string, FileVersion> r;
  return r;
}

}  // namespace

void rememberEncoding(std::uint64_t bytesHash, TextEncoding encoding) { encodings().put(bytesHash, encoding); }

std::optional<TextEncoding> knownEncoding(std::uint64_t bytesHash) { return encodings().find(bytesHash); }

void rememberVersion(const std::string& path, const FileVersion& version) {
  if (version.hash) versions().put(path, version);
}

std::optional<TextEncoding> knownEncodingAt(const std::string& path, const FileVersion& stamp) {
  const auto version = versions().find(path);
  if (!version || !version->sameStamp(stamp) || !version->hash) return std::nullopt;
  return knownEncoding(*version->hash);
}

}  // namespace tomeliq
