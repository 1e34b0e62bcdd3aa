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

namespace {

// The encoding of the file at `path`, looked at. Most reports are UTF-8: that is checked piece
// by piece, so a large save does not hold the old text beside the new one.
Result<TextEncoding> encodingOnDisk(const std::string& path) {
  Utf8Checker utf8;
  TRY(readFileInPieces(path, [&](std::string_view piece) { return utf8.feed(piece); }));
  if (utf8.valid()) return TextEncoding::utf8;
  return detectEncoding(TRY(readFile(path)));
}

}  // namespace

Result<bool> replaceReportFile(const std::string& path, std::string_view bytes, const BeforeReplace& beforeReplace) {
  sweepFolderOnce(parentDir(path));
  return writeFileAtomicIf(path, bytes, beforeReplace);
}

Result<WrittenText> replaceReportText(const std::string& path, std::string_view text) {
  TextEncoding encoding = TextEncoding::utf8;
  const auto now = TRY(fileVersionOf(path));
  if (const auto known = now ? knownEncodingAt(path, *now) : std::nullopt) {
    encoding = *known;
  } else if (now) {
    encoding = TRY(encodingOnDisk(path));
  }
  return replaceReportTextAs(path, text, encoding);
}

Result<WrittenText> replaceReportTextAs(const std::string& path, std::string_view text, TextEncoding encoding) {
  return *TRY(replaceReportTextIf(path, text, encoding, {}));
}

Result<std::optional<WrittenText>> replaceReportTextIf(const std::string& path, std::string_view text,
                                                       TextEncoding encoding, const BeforeReplace& beforeReplace) {
  if (encoding == TextEncoding::unknown) {
    return fail(ErrorKind::readOnly,
                "文字コードを判別できないため、このファイルは読み取り専用です: " + std::string(baseName(path)));
  }
  std::string encoded;
  if (encoding != TextEncoding::utf8) encoded = TRY(encodeFileText(text, encoding));
  const std::string_view bytes = encoding == TextEncoding::utf8 ? text : std::string_view(encoded);
  std::uint64_t hash = 0;
  // The new bytes are hashed while they go to the disk.
  const bool replaced = TRY(replaceReportFile(path, bytes, [&]() -> Result<bool> {
    if (beforeReplace && !TRY(beforeReplace())) return false;
    hash = hashBytes(bytes);
    return true;
  }));
  if (!replaced) return std::optional<WrittenText>();
  rememberEncoding(hash, encoding);
  return WrittenText{encoding, hash};
}

Result<CurrentFile> hashCurrentFile(const std::string& path) {
  CurrentFile current;
  BytesHasher hasher;
  TRY(readFileInPieces(path, [&](std::string_view piece) {
    current.size += piece.size();
    hasher.feed(piece);
    return true;
  }));
  current.hash = hasher.value();
  return current;
}

Result<TextEncoding> encodingOfCurrentFile(const std::string& path, std::uint64_t hash) {
  if (const auto known = knownEncoding(hash)) return *known;
  const TextEncoding encoding = TRY(encodingOnDisk(path));
  rememberEncoding(hash, encoding);
  return encoding;
}

FileTextBefore::FileTextBefore(std::string path, std::uint64_t size, std::optional<TextEncoding> encoding)
    : path_(std::move(path)), size_(static_cast<std::size_t>(size)) {
  if (encoding == TextEncoding::utf8) return;
  // Another encoding's text is not its bytes: decoded whole, as only small files have one. One
  // that can no longer be read is taken for what no write may replace.
  encoding_ = encoding.value_or(TextEncoding::unknown);
  text_.emplace();
  if (auto bytes = readFile(path_)) {
    DecodedText decoded = decodeFileText(std::move(*bytes));
    encoding_ = decoded.encoding;
    text_ = std::move(decoded.text);
  }
  size_ = text_->size();
}

std::size_t FileTextBefore::size() const noexcept { return size_; }

bool FileTextBefore::eachPiece(const std::function<void(std::string_view)>& take) const {
  if (text_) {
    take(*text_);
    return true;
  }
  return readFileInPieces(path_, [&](std::string_view piece) {
           take(piece);
           return true;
         }).has_value();
}

std::string_view FileTextBefore::whole() const {
  if (!text_) text_ = readFile(path_).value_or(std::string());
  return *text_;
}

Result<Placement> createReportFile(const std::string& path, std::string_view bytes) {
  sweepFolderOnce(parentDir(path));
  return createFileExclusive(path, bytes);
}

Result<Placement> moveReportFile(const std::string& from, const std::string& to) {
  // Refused before anything moves, so the report keeps its name and the page its field.
  if (!fileNameFits(parentDir(to), baseName(to))) {
    return fail(ErrorKind::invalidInput, "タイトルが長すぎるため、ファイル名を変更できません。タイトルを短くしてください");
  }
  TRY(requireWritable(from));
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
