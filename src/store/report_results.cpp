#include "store/report_results.h"

namespace tomeliq {

ReportDocument documentOf(ReportSummary summary, std::string content, bool isCreated, std::string copiedFrom) {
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
  return fail(std::move(message));
}

}  // namespace tomeliq
