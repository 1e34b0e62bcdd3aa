#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/error.h"
#include "util/file_io.h"
#include "util/text_encoding.h"

namespace tomeliq {

// Every change the store makes to a report file passes through these, with the store
// lock held: a check of the file before it is replaced or moved belongs here, once.

// Replaces the bytes of the existing (or vanished) report at `path` once `beforeReplace` lets
// it (writeFileAtomicIf): false when it said no, and the file is as it was.
[[nodiscard]] Result<bool> replaceReportFile(const std::string& path, std::string_view bytes,
                                             const BeforeReplace& beforeReplace);

// What a replace put on the disk: the encoding, and the hash of the bytes (hashBytes) that
// goes into the file's new version.
struct WrittenText {
  TextEncoding encoding = TextEncoding::utf8;
  std::uint64_t hash = 0;
};

// Replaces the report's text, kept in the encoding its file has now (a new or vanished file is
// UTF-8): UTF-8 as given; code page 932 encoded, where a character it cannot hold refuses the
// save and nothing is written; a file of neither is read-only and refused.
[[nodiscard]] Result<WrittenText> replaceReportText(const std::string& path, std::string_view text);
// The same for a caller that has just read the file and found its `encoding` (decodeFileText),
// so that a large report is not read twice.
[[nodiscard]] Result<WrittenText> replaceReportTextAs(const std::string& path, std::string_view text,
                                                      TextEncoding encoding);
// The same, asking `beforeReplace` once the new bytes are written, before they take the file's
// place (replaceReportFile): nothing when it said no, and the file is as it was.
[[nodiscard]] Result<std::optional<WrittenText>> replaceReportTextIf(const std::string& path, std::string_view text,
                                                                     TextEncoding encoding,
                                                                     const BeforeReplace& beforeReplace);

// The file's bytes as a checked write found them, with their hash and encoding (from the memo
// of known encodings, else looked at and remembered).
struct CurrentBytes {
  std::string bytes;
  std::uint64_t hash = 0;
  TextEncoding encoding = TextEncoding::utf8;
};
// The bytes go into a buffer kept per thread; hand it back with recycleCurrentBytes once done,
// so that the next save of a large report does not map fresh memory for it.
[[nodiscard]] Result<CurrentBytes> readCurrentBytes(const std::string& path);
void recycleCurrentBytes(std::string&& bytes);

// Puts a new report at `path` unless a file holds the name (createFileExclusive).
[[nodiscard]] Result<Placement> createReportFile(const std::string& path, std::string_view bytes);

// Moves a report to a new name, never over another file; a report that may not be written
// is not moved either (requireWritable), nor one whose new name is longer than the file
// system takes ("タイトルが長すぎるため、ファイル名を変更できません。タイトルを短くしてください").
[[nodiscard]] Result<Placement> moveReportFile(const std::string& from, const std::string& to);

// Sweeps the leftovers of killed writes out of `folder` the first time this process writes
// there (sweepLeftovers); later calls for the same folder do nothing.
void sweepFolderOnce(const std::string& folder);

}  // namespace tomeliq
