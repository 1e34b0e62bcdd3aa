#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/error.h"
#include "util/leftover_names.h"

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

// Ends the rewrite of `folder`'s file `fileName`, which holds `now`, from the content of the
// copy it kept (named `name`): the old bytes go back through `putBack` only into our own torn
// write; a file another program changed since stays, with the old bytes kept beside it as a
// conflict copy. The caller then removes the kept copy.
[[nodiscard]] Status finishKeptRewrite(const std::string& folder, std::string_view fileName, std::string_view now,
                                       std::string_view keptContent, const LeftoverName& name,
                                       const std::function<Status(std::string_view old)>& putBack);

}  // namespace tomeliq
