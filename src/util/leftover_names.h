#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tomeliq {

// The names of the files a write makes beside its target, and their reading back by the sweep
// that clears what a killed process left. Both start with ".tomeliq-" and the writer's process
// number, so that no lookup matches them and the sweep can tell whether the writer still runs.

// ".tomeliq-<pid>-<n>.tmp": the new bytes on their way to the target's name.
[[nodiscard]] std::string temporaryName(std::uint64_t pid, std::uint64_t n);

// ".tomeliq-<pid>-<n>-<file number, hex>-<hash of the new bytes, hex>-<old size, hex>.keep":
// the old bytes of a file rewritten in place followed by the new ones, kept until the rewrite
// is whole, so that the sweep can tell a torn rewrite of ours from another program's edit.
[[nodiscard]] std::string keptCopyName(std::uint64_t pid, std::uint64_t n, std::uint64_t fileNumber,
                                       std::uint64_t newHash, std::uint64_t oldSize);

struct LeftoverName {
  enum class Kind { temporary, keptCopy };
  Kind kind = Kind::temporary;
  std::uint64_t pid = 0;
  std::uint64_t fileNumber = 0;  // kept copies only
  std::uint64_t newHash = 0;     // kept copies only (stableHashBytes)
  // Kept copies only: where the old bytes end and the new ones begin. Nothing for a copy of an
  // earlier release, which held the old bytes alone and a hash of another kind.
  std::optional<std::uint64_t> oldSize;
};

// What `name` is, when it is one of the forms above exactly.
[[nodiscard]] std::optional<LeftoverName> parseLeftoverName(std::string_view name);

// A kept copy's content read back: the old bytes, and the new ones when the copy holds them.
struct KeptBytes {
  std::string_view old;
  std::optional<std::string_view> next;
};
[[nodiscard]] KeptBytes splitKeptCopy(std::string_view content, const LeftoverName& name) noexcept;

}  // namespace tomeliq
