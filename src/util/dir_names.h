#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// The entries of one folder with all their names in one buffer: a scan reads hundreds of
// names per folder and keeps a few bytes of each, so no name gets a string of its own.
class DirNames {
 public:
  struct Entry {
    std::string_view name;  // valid while the DirNames lives and is not added to
    bool isDir = false;     // a folder, or a symbolic link to one
  };

  void add(std::string_view name, bool isDir);
  // Puts the entries in name order, byte by byte (the order of std::string's comparison).
  void sort();

  [[nodiscard]] std::size_t size() const noexcept { return slots_.size(); }
  [[nodiscard]] bool empty() const noexcept { return slots_.empty(); }
  // The bytes of all the names together.
  [[nodiscard]] std::size_t nameBytes() const noexcept { return bytes_.size(); }
  [[nodiscard]] Entry operator[](std::size_t i) const noexcept {
    const Slot& s = slots_[i];
    return {std::string_view(bytes_.data() + s.offset, s.size), s.isDir != 0};
  }

 private:
  // Sixteen bytes, so that the sort moves little.
  struct Slot {
    std::uint64_t prefix;  // the name's first eight bytes, big-endian: most comparisons stop here
    std::uint32_t offset;
    std::uint32_t size : 31;
    std::uint32_t isDir : 1;
  };
  std::string bytes_;
  std::vector<Slot> slots_;
};

}  // namespace tomeliq
