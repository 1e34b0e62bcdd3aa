// Removing a report's file, never before the history holds its text.
#include "store/report_results.h"
#include "store/report_store.h"
#include "store/store_lock.h"
#include "util/file_io.h"
#include "util/file_version.h"
#include "util/text_encoding.h"

namespace tomeliq {

Status ReportStore::DeleteReport(std::string_view fullPathText) const {
  const std::string fullPath(fullPathText);
  const auto summary = summaryOfPath(fullPath);
  if (!summary) return notAReportError(fullPath);
  // Without a history the text would go nowhere.
  if (!observer_) return fail("履歴を利用できないため削除できません");
  const auto lock = TRY(lockStore(dataDir_));
  const auto before = TRY(fileVersionOf(fullPath));
  if (!before) return fail(ErrorKind::notFound, "ファイルが見つかりません: " + std::string(summary->fileName()));
  std::string bytes = TRY(readFile(fullPath));
  // As the page shows it; a file of unknown encoding as its bytes, which only they give back.
  DecodedText decoded = decodeFileText(bytes);
  const std::string& text = decoded.encoding == TextEncoding::unknown ? bytes : decoded.text;
  const std::string key = reportKeyOf(*summary);
  TRY(observer_->keepBeforeRemoval(ReplacedReport{dataDir_, key, summary->relPath()}, text));
  // Another program's write meanwhile would go with the file unkept.
  if (TRY(fileVersionOf(fullPath)) != before) {
    return fail(ErrorKind::conflict,
                "削除する間にファイルが変更されたため削除しませんでした: " + std::string(summary->fileName()));
  }
  return removeFile(fullPath);
}

}  // namespace tomeliq
