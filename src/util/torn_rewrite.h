#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tomeliq {

// What a file rewritten in place holds, judged against the copy the rewrite kept beside it.
enum class RewriteState {
  finished,      // the new bytes, whole
  notBegun,      // the old bytes, whole
  torn,          // every byte is the old or the new one at its place, and the length is one the
                 // rewrite passes through: our own write, cut off
  changedSince,  // anything else: another program changed the file afterwards
};

// `next` is the rewrite's new bytes, when the copy holds them; without them only finished and
// notBegun can be told, and anything else counts as changed since.
[[nodiscard]] RewriteState judgeRewrite(std::string_view now, std::string_view old,
                                        std::optional<std::string_view> next, std::uint64_t nextHash);

}  // namespace tomeliq
