#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "util/file_version.h"
#include "util/text_encoding.h"

namespace tomeliq {

// The encodings of the last report contents this process read or wrote, by the hash of their
// bytes (hashBytes): a save over bytes whose hash it knows needs no new look at their encoding.
// The encoding follows from the bytes alone, so the memo holds for any file and any path.
void rememberEncoding(std::uint64_t bytesHash, TextEncoding encoding);
[[nodiscard]] std::optional<TextEncoding> knownEncoding(std::uint64_t bytesHash);

// The same for a file as this process last read or wrote it, by its path and its version with
// a hash: a replace that checks no version (SaveReport) goes by the stamp alone, as it does for
// the rest, and needs no look at the old bytes while the stamp is the one remembered.
void rememberVersion(const std::string& path, const FileVersion& version);
[[nodiscard]] std::optional<TextEncoding> knownEncodingAt(const std::string& path, const FileVersion& stamp);

}  // namespace tomeliq
