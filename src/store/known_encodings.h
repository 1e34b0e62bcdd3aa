#pragma once

#include <cstdint>
#include <optional>

#include "util/text_encoding.h"

namespace tomeliq {

// The encodings of the last report contents this process read or wrote, by the hash of their
// bytes (hashBytes): a save over bytes whose hash it knows needs no new look at their encoding.
// The encoding follows from the bytes alone, so the memo holds for any file and any path.
void rememberEncoding(std::uint64_t bytesHash, TextEncoding encoding);
[[nodiscard]] std::optional<TextEncoding> knownEncoding(std::uint64_t bytesHash);

}  // namespace tomeliq
