// The writes that name a report by its path and the version they were based on. Every change
// to a report goes through report_write.h, as the store's other writes do. Each holds
// the store lock from its look at the file to its write or move, which within this process and
// across our processes on one folder makes the check and the write one step. A version whose
// stamp agrees is believed only when the bytes' hash agrees too.

#include "store/report_results.h"
#include "store/monthly_append.h"
#include "store/report_store.h"
#include "store/known_encodings.h"
#include "store/report_write.h"
#include "store/store_lock.h"
#include "util/bytes_hash.h"
#include "util/conflict_copy.h"
#include "util/file_io.h"
#include "util/paths.h"
#include "util/unicode_space.h"

namespace tomeliq {

namespace {

CheckedWrite writtenAnswer(ReportDocument doc) { return CheckedWrite{false, std::move(doc)}; }

// What a checked write found at a path whose stamp agreed: whether it is still the version
// `base`, and, when the bytes were read to compare their hash, their length and hash.
struct BaseCheck {
  bool same = false;
  std::optional<CurrentFile> current;
};

// Whether the file's version `now` has the stamp of `base` (both nothing: no file is there).
bool stampAgrees(const std::optional<FileVersion>& now, const std::optional<FileVersion>& base) {
  return now && base ? now->sameStamp(*base) : !now && !base;
}

// The rest of the check for a file whose stamp agreed with `base`.
Result<BaseCheck> checkBytes(const std::string& path, const std::optional<FileVersion>& base) {
  // A version from a listing carries no hash: its stamp is all there is to go by.
  if (!base || !base->hash) return BaseCheck{true, std::nullopt};
  const CurrentFile current = TRY(hashCurrentFile(path));
  return BaseCheck{current.hash == *base->hash, current};
}

// Whether the file at the summary's path is still the version `base`.
Result<bool> stillAt(const ReportSummary& summary, const std::optional<FileVersion>& base) {
  const std::string path(summary.fullPath());
  if (!stampAgrees(TRY(fileVersionOf(path)), base)) return false;
  return TRY(checkBytes(path, base)).same;
}

// The report that stands for the summary's date or month now, under whatever name.
Result<std::optional<ReportSummary>> reportOfSameDate(const ReportStore& store, const ReportSummary& summary) {
  return summary.type() == kMonthlyType ? store.findMonthly(summary.year, summary.month)
                                        : store.findDaily(summary.year, summary.month, summary.day);
}

}  // namespace

std::optional<ReportSummary> ReportStore::summaryOfPath(std::string_view fullPath) const {
  const std::string path = cleanPath(fullPath);
  const std::string folder = parentDir(path);
  if (cleanPath(parentDir(folder)) != cleanPath(dataDir_)) return std::nullopt;
  const auto year = matchYearFolder(baseName(folder));
  if (!year) return std::nullopt;
  const std::string_view name = baseName(path);
  ReportSummary s;
  if (const auto monthly = matchMonthlyName(name)) {
    if (monthly->month < 1 || monthly->month > 12) return std::nullopt;
    s = makeSummary(kMonthlyType, *year, monthly->month, 0, kMonthlyTitle, monthly->ext, name);
  } else if (const auto daily = matchDailyName(name)) {
    if (!isValidDate(*year, daily->month, daily->day)) return std::nullopt;
    s = makeSummary(kDailyType, *year, daily->month, daily->day, daily->title, daily->ext, name);
  } else {
    return std::nullopt;
  }
  // The year folder's own spelling ("2026", never "02026") is the only one the store writes.
  if (s.fullPath() != path) return std::nullopt;
  return s;
}

Result<std::optional<ReportDocument>> ReportStore::readReportAt(std::string_view fullPathText) const {
  const std::string fullPath(fullPathText);
  const auto summary = summaryOfPath(fullPath);
  if (!summary) return notAReportError(fullPath);
  const auto lock = TRY(lockStore(dataDir_));
  if (TRY(fileVersionOf(std::string(summary->fullPath())))) return std::optional(TRY(readDocument(*summary)));
  auto found = TRY(reportOfSameDate(*this, *summary));
  if (!found) return std::optional<ReportDocument>();
  return std::optional(TRY(readDocument(std::move(*found))));
}

Result<std::optional<WrittenText>> ReportStore::replaceIfStill(const ReportSummary& report, std::uint64_t hash,
                                                              TextEncoding encoding, std::string_view content,
                                                              ReplaceReason reason) const {
  const std::string path(report.fullPath());
  return replaceReportTextIf(path, content, encoding, [&]() -> Result<bool> {
    const CurrentFile current = TRY(hashCurrentFile(path));
    const bool same = current.hash == hash;
    if (same && observer_) {
      const FileTextBefore previous(path, current.size, encoding);
      observer_->beforeReplace(ReplacedReport{dataDir_, reportKeyOf(report), report.relPath()}, previous, content,
                               reason);
    }
    return same;
  });
}

// A refused write: what is on disk for the report now.
static Result<CheckedWrite> conflictAt(const ReportStore& store, const std::string& fullPath) {
  return CheckedWrite{true, TRY(store.readReportAt(fullPath))};
}

Result<CheckedWrite> ReportStore::SaveReportChecked(std::string_view fullPathText, const std::optional<FileVersion>& base,
                                                    std::string_view content, ReplaceReason reason) const {
  const std::string fullPath(fullPathText);
  const auto summary = summaryOfPath(fullPath);
  if (!summary) return notAReportError(fullPath);
  const auto lock = TRY(lockStore(dataDir_));
  const std::string path(summary->fullPath());
  if (!stampAgrees(TRY(fileVersionOf(path)), base)) return conflictAt(*this, fullPath);

  WrittenText written;
  const auto knownBase = base && base->hash ? knownEncoding(*base->hash) : std::nullopt;
  if (knownBase) {
    // The encoding of the bytes the version names is known, so the new bytes need not wait for
    // the old ones: those are read and compared while the new ones go to the disk.
    const auto replaced = TRY(replaceIfStill(*summary, *base->hash, *knownBase, content, reason));
    if (!replaced) return conflictAt(*this, fullPath);
    written = *replaced;
  } else if (BaseCheck check = TRY(checkBytes(path, base)); !check.same) {
    return conflictAt(*this, fullPath);
  } else if (base && check.current) {
    // The bytes were read for their hash: the encoding is looked at from there, and the text to
    // keep read again only as the observer asks.
    const TextEncoding encoding = TRY(encodingOfCurrentFile(path, check.current->hash));
    const FileTextBefore previous(path, check.current->size, encoding);
    written = TRY(replaceContent(*summary, &previous, content, reason, encoding));
  } else if (base) {
    written = TRY(replaceContent(*summary, nullptr, content, reason));
  } else {
    // Re-created under the name shown, unless the date's report lives on under another name.
    if (TRY(reportOfSameDate(*this, *summary))) return conflictAt(*this, fullPath);
    TRY(makeYearDir(summary->year));
    if (TRY(createReportFile(std::string(summary->fullPath()), content)) == Placement::nameTaken) {
      return conflictAt(*this, fullPath);
    }
    // The first text of a report made by typing is the newest to keep as well.
    if (observer_) {
      observer_->beforeReplace(ReplacedReport{dataDir_, reportKeyOf(*summary), summary->relPath()},
                               HeldText(std::string_view()), content, reason);
    }
    written.hash = hashBytes(content);
  }
  // The page has the text; the answer carries the record and its new version only.
  ReportSummary saved = *summary;
  stampWrittenVersion(saved, written.hash);
  ReportDocument doc = documentOf(std::move(saved), {}, !base, {});
  doc.encoding = encodingName(written.encoding);
  return writtenAnswer(std::move(doc));
}

namespace {

Result<CheckedWrite> moveChecked(const ReportStore& store, const ReportSummary& old,
                                 const std::optional<FileVersion>& base, const ReportSummary& moved) {
  if (!TRY(stillAt(old, base)) || !base) return conflictAt(store, std::string(old.fullPath()));
  if (moved.fullPath() != old.fullPath() &&
      TRY(moveReportFile(std::string(old.fullPath()), std::string(moved.fullPath()))) == Placement::nameTaken) {
    return nameTakenError(moved.fileName());
  }
  return writtenAnswer(TRY(readDocument(moved)));
}

}  // namespace

Result<CheckedWrite> ReportStore::RenameDailyTitleChecked(std::string_view fullPathText,
                                                          const std::optional<FileVersion>& base,
                                                          std::string_view title) const {
  const std::string fullPath(fullPathText);
  const auto old = summaryOfPath(fullPath);
  if (!old || old->type() != kDailyType) return notAReportError(fullPath);
  const auto lock = TRY(lockStore(dataDir_));
  const std::string newTitle = sanitizeTitle(title);
  const std::string fileName = buildDailyFileName(old->month, old->day, newTitle, old->ext());
  return moveChecked(*this, *old, base,
                     makeSummary(kDailyType, old->year, old->month, old->day, newTitle, old->ext(), fileName));
}

Result<CheckedWrite> ReportStore::ChangeReportExtChecked(std::string_view fullPathText,
                                                         const std::optional<FileVersion>& base,
                                                         std::string_view ext) const {
  const std::string fullPath(fullPathText);
  const auto old = summaryOfPath(fullPath);
  if (!old) return notAReportError(fullPath);
  const std::string newExt = normalizeExt(ext);
  const bool monthly = old->type() == kMonthlyType;
  const std::string fileName =
      monthly ? buildMonthlyFileName(old->month, newExt) : buildDailyFileName(old->month, old->day, old->title(), newExt);
  const auto lock = TRY(lockStore(dataDir_));
  return moveChecked(*this, *old, base,
                     makeSummary(old->type(), old->year, old->month, old->day, old->title(), newExt, fileName));
}

Result<CheckedWrite> ReportStore::AppendToMonthlyChecked(std::int64_t year, std::int64_t month,
                                                         std::string_view fullPathText,
                                                         const std::optional<FileVersion>& base, std::string_view text,
                                                         std::string_view defaultExt) const {
  const std::string fullPath(fullPathText);
  if (trimSpace(text).empty()) return fail(ErrorKind::invalidInput, "コピーするテキストが選択されていません");
  const auto lock = TRY(lockStore(dataDir_));
  if (fullPath.empty()) {
    // The page saw no monthly report: only then may this create one.
    if (auto found = TRY(findMonthly(year, month))) return CheckedWrite{true, TRY(readDocument(std::move(*found)))};
    TRY(OpenOrCreateMonthly(year, month, defaultExt));
    return writtenAnswer(documentOf(TRY(AppendToMonthly(year, month, text, defaultExt)), {}, true, {}));
  }
  const auto summary = summaryOfPath(fullPath);
  if (!summary || summary->type() != kMonthlyType || summary->year != year || summary->month != month) {
    return notAReportError(fullPath);
  }
  if (!TRY(stillAt(*summary, base)) || !base) return conflictAt(*this, fullPath);
  const ReportDocument current = TRY(readDocument(*summary));
  std::string content = current.content;
  appendOnItsOwnLine(content, text);
  const HeldText previous(current.content);
  const WrittenText written = TRY(replaceContent(*summary, &previous, content, ReplaceReason::edit));
  ReportSummary appended = *summary;
  stampWrittenVersion(appended, written.hash);
  ReportDocument doc = documentOf(std::move(appended), {}, false, {});
  doc.encoding = encodingName(written.encoding);
  return writtenAnswer(std::move(doc));
}

Result<std::string> ReportStore::SaveConflictCopy(std::string_view fullPathText, std::string_view content,
                                                  std::chrono::system_clock::time_point now) const {
  const std::string fullPath(fullPathText);
  const auto summary = summaryOfPath(fullPath);
  if (!summary) return notAReportError(fullPath);
  const auto lock = TRY(lockStore(dataDir_));
  keepLosingText(*summary, content);
  const std::string folder = yearDir(summary->year);
  TRY(makeYearDir(summary->year));
  sweepFolderOnce(folder);
  return keepConflictCopy(folder, summary->fileName(), content, now);
}

}  // namespace tomeliq
