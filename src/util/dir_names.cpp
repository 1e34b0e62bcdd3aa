#include "util/dir_names.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "util/file_io.h"

namespace tomeliq {

namespace {

// The first eight bytes of `name` as a big-endian number (zero-padded), so that comparing two
// keys compares those bytes as unsigned values, the order std::string uses.
std::uint64_t prefixKey(std::string_view name) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), 8));
  std::uint64_t key;
  std::memcpy(&key, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) key = std::byteswap(key);
  return key;
}

}  // namespace

void DirNames::add(std::string_view name, bool isDir) {
  slots_.push_back({prefixKey(name), static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(name.size()),
                    isDir ? 1u : 0u});
  bytes_.append(name);
}

void DirNames::sort() {
  // Folders hold hundreds of names that share their first bytes' pattern: sorting on an
  // integer prefix first, with the full comparison only on a tie, keeps the sort cheap.
  std::sort(slots_.begin(), slots_.end(), [this](const Slot& a, const Slot& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return std::string_view(bytes_.data() + a.offset, a.size) < std::string_view(bytes_.data() + b.offset, b.size);
  });
}

Result<std::optional<std::vector<DirEntry>>> listDir(const std::string& path) {
  const auto names = TRY(listDirNames(path));
  if (!names) return std::optional<std::vector<DirEntry>>{};
  std::vector<DirEntry> entries;
  entries.reserve(names->size());
  for (std::size_t i = 0; i < names->size(); ++i) {
    const DirNames::Entry e = (*names)[i];
    entries.push_back(DirEntry{std::string(e.name), e.isDir});
  }
  return std::optional<std::vector<DirEntry>>(std::move(entries));
}

}  // namespace tomeliq
