#include "store/report_write.h"

#include <mutex>
#include <set>

#include "store/known_encodings.h"
#include "store/report_names.h"
#include "store/report_store.h"
#include "store/store_lock.h"
#include "util/bytes_hash.h"
#include "util/file_version.h"
#include "util/paths.h"

namespace tomeliq {

void sweepFolderOnce(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(folder).second) return;
  }
  // Housekeeping only: a folder that cannot be swept can still be written.
  (void)sweepLeftovers(folder);
}

Status replaceReportFile(const std::string& path, std::string_view bytes) {
  sweepFolderOnce(parentDir(path));
  return writeFileAtomic(path, bytes);
}

Result<WrittenText> replaceReportText(const std::string& path, std::string_view text) {
  TextEncoding encoding = TextEncoding::utf8;
  auto exists = fileVersionOf(path);
  if (!exists) return std::unexpected(exists.error());
  if (*exists) {
    // Most reports are UTF-8: that is checked piece by piece, so a large save does not hold
    // the old text beside the new one.
    Utf8Checker utf8;
    if (Status read = readFileInPieces(path, [&](std::string_view piece) { return utf8.feed(piece); }); !read) {
      return std::unexpected(read.error());
    }
    if (!utf8.valid()) {
      auto current = readFile(path);
      if (!current) return std::unexpected(current.error());
      encoding = detectEncoding(*current);
    }
  }
  return replaceReportTextAs(path, text, encoding);
}

Result<WrittenText> replaceReportTextAs(const std::string& path, std::string_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::unknown) {
    return fail("文字コードを判別できないため、このファイルは読み取り専用です: " + std::string(baseName(path)));
  }
  if (encoding == TextEncoding::utf8) {
    if (Status written = replaceReportFile(path, text); !written) return std::unexpected(written.error());
    const std::uint64_t hash = hashBytes(text);
    rememberEncoding(hash, encoding);
    return WrittenText{encoding, hash};
  }
  auto bytes = encodeFileText(text, encoding);
  if (!bytes) return std::unexpected(bytes.error());
  if (Status written = replaceReportFile(path, *bytes); !written) return std::unexpected(written.error());
  const std::uint64_t hash = hashBytes(*bytes);
  rememberEncoding(hash, encoding);
  return WrittenText{encoding, hash};
}

Result<CurrentBytes> readCurrentBytes(const std::string& path) {
  auto bytes = readFile(path);
  if (!bytes) return std::unexpected(bytes.error());
  CurrentBytes current;
  current.hash = hashBytes(*bytes);
  if (auto known = knownEncoding(current.hash)) {
    current.encoding = *known;
  } else {
    current.encoding = detectEncoding(*bytes);
    rememberEncoding(current.hash, current.encoding);
  }
  current.bytes = std::move(*bytes);
  return current;
}

Result<Placement> createReportFile(const std::string& path, std::string_view bytes) {
  sweepFolderOnce(parentDir(path));
  return createFileExclusive(path, bytes);
}

Result<Placement> moveReportFile(const std::string& from, const std::string& to) {
  if (Status writable = requireWritable(from); !writable) return std::unexpected(writable.error());
  sweepFolderOnce(parentDir(to));
  return moveNoReplace(from, to);
}

void ReportStore::sweepLeftoverFiles() const {
  const auto lock = lockStore(dataDir_);
  if (!lock) return;
  auto top = listDir(dataDir_);
  if (!top || !*top) return;
  for (const DirEntry& entry : **top) {
    if (entry.isDir && matchYearFolder(entry.name)) sweepFolderOnce(joinPath(dataDir_, entry.name));
  }
}

}  // namespace tomeliq
