#include "util/dir_names.h"

#include <algorithm>

#include "util/file_io.h"

namespace tomeliq {

namespace {

// The first eight bytes of `name` as a big-endian number (zero-padded), so that comparing two
// keys compares those bytes as unsigned values, the order std::string uses.
std::uint64_t prefixKey(std::string_view name) {
  std::uint64_t key = 0;
  const std::size_t n = std::min<std::size_t>(name.size(), 8);
  for (std::size_t i = 0; i < 8; ++i) {
    key = (key << 8) | (i < n ? static_cast<unsigned char>(name[i]) : 0u);
  }
  return key;
}

}  // namespace

void DirNames::add(std::string_view name, bool isDir) {
  slots_.push_back({prefixKey(name), bytes_.size(), name.size(), isDir});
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
  auto names = listDirNames(path);
  if (!names) return std::unexpected(names.error());
  if (!*names) return std::optional<std::vector<DirEntry>>{};
  std::vector<DirEntry> entries;
  entries.reserve((*names)->size());
  for (std::size_t i = 0; i < (*names)->size(); ++i) {
    const DirNames::Entry e = (**names)[i];
    entries.push_back(DirEntry{std::string(e.name), e.isDir});
  }
  return std::optional<std::vector<DirEntry>>(std::move(entries));
}

}  // namespace tomeliq
