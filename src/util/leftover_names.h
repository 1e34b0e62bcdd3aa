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

// ".tomeliq-<pid>-<n>-<file number, hex>-<hash of the new bytes, hex>.keep": the old bytes of
// a file rewritten in place, kept until the rewrite is whole.
[[nodiscard]] std::string keptCopyName(std::uint64_t pid, std::uint64_t n, std::uint64_t fileNumber,
                                       std::uint64_t newHash);

struct LeftoverName {
  enum class Kind { temporary, keptCopy };
  Kind kind = Kind::temporary;
  std::uint64_t pid = 0;
  std::uint64_t fileNumber = 0;  // kept copies only
  std::uint64_t newHash = 0;     // kept copies only
};

// What `name` is, when it is one of the two forms above exactly.
[[nodiscard]] std::optional<LeftoverName> parseLeftoverName(std::string_view name);

// 64-bit FNV-1a of the bytes: tells a whole rewrite from a torn one, not a guard against intent.
[[nodiscard]] std::uint64_t textHash(std::string_view bytes) noexcept;

}  // namespace tomeliq
