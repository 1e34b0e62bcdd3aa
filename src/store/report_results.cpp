#include "store/report_results.h"

#include <cstdio>

#include "store/known_encodings.h"
#include "util/bytes_hash.h"
#include "util/file_io.h"
#include "util/text_encoding.h"

namespace tomeliq {

void stampVersion(ReportSummary& summary) {
  if (summary.version) return;
  if (auto now = fileVersionOf(std::string(summary.fullPath()))) summary.version = *now;
}

void stampWrittenVersion(ReportSummary& summary, std::uint64_t bytesHash) {
  summary.version.reset();
  stampVersion(summary);
  // Should another program have written between our write and the look, its stamp goes with
  // our hash: the next checked write then meets a conflict, never an unseen text.
  if (!summary.version) return;
  summary.version->hash = bytesHash;
  rememberVersion(std::string(summary.fullPath()), *summary.version);
}

Result<ReportDocument> readDocument(ReportSummary summary) {
  constexpr int kAttempts = 5;
  for (int attempt = 1;; ++attempt) {
    auto before = fileVersionOf(std::string(summary.fullPath()));
    std::string content = TRY(readFile(std::string(summary.fullPath())));
    auto after = fileVersionOf(std::string(summary.fullPath()));
    if ((before && after && *before == *after) || attempt == kAttempts) {
      // A file still being written after every attempt gets no version: a checked write
      // based on it then meets a conflict instead of overwriting what it never saw.
      summary.version = before && after && *before == *after ? *after : std::optional<FileVersion>();
      ReportDocument doc;
      static_cast<ReportSummary&>(doc) = std::move(summary);
      const std::uint64_t hash = hashBytes(content);
      DecodedText decoded = decodeFileText(std::move(content));
      rememberEncoding(hash, decoded.encoding);
      if (doc.version) {
        doc.version->hash = hash;
        rememberVersion(std::string(doc.fullPath()), *doc.version);
      }
      doc.content = std::move(decoded.text);
      doc.encoding = encodingName(decoded.encoding);
      // Learnt when opening, so the page never takes typing it could not save: an unknown
      // encoding, a file that may not be written, or a folder that takes no new file.
      doc.readOnly = decoded.encoding == TextEncoding::unknown || !requireReplaceable(std::string(doc.fullPath()));
      return doc;
    }
  }
}

ReportDocument documentOf(ReportSummary summary, std::string content, bool isCreated, std::string copiedFrom) {
  stampVersion(summary);
  ReportDocument doc;
  static_cast<ReportSummary&>(doc) = std::move(summary);
  doc.content = std::move(content);
  doc.isCreated = isCreated;
  doc.copiedFrom = std::move(copiedFrom);
  return doc;
}

std::unexpected<Error> nameTakenError(std::string_view fileName) {
  std::string message = "同名のファイルが既に存在します: ";
  message.append(fileName);
  return fail(ErrorKind::nameTaken, std::move(message));
}

std::unexpected<Error> notAReportError(std::string_view fullPath) {
  std::string message = "保存先フォルダのレポートではありません: ";
  message.append(fullPath);
  return fail(ErrorKind::invalidInput, std::move(message));
}

std::unexpected<Error> invalidMonthError(std::int64_t year, std::int64_t month) {
  char message[128];
  std::snprintf(message, sizeof message, "不正な年月です: %04lld-%02lld", static_cast<long long>(year),
                static_cast<long long>(month));
  return fail(ErrorKind::invalidInput, message);
}

}  // namespace tomeliq
