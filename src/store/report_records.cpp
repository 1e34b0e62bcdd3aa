#include "store/report_records.h"

#include <cstring>
#include <functional>

#include "util/paths.h"

namespace tomeliq {

namespace {

// The texts most records share, kept once for all of them.
constexpr std::string_view kConstants[] = {kDailyType, kMonthlyType, "txt", "md"};

// The index of `text` in kConstants, whose lengths all differ, or the table's size.
std::size_t constantIndex(std::string_view text) noexcept {
  if (text.data() == kConstants[0].data()) return 0;  // the scan hands over the constants themselves
  if (text.data() == kConstants[1].data()) return 1;
  std::size_t i;
  switch (text.size()) {
    case 5: i = 0; break;
    case 7: i = 1; break;
    case 3: i = 2; break;
    case 2: i = 3; break;
    default: return std::size(kConstants);
  }
  return kConstants[i] == text ? i : std::size(kConstants);
}

// Where `part` starts in `whole` when it views bytes of it, else where it occurs in it, else npos.
std::size_t offsetIn(std::string_view whole, std::string_view part) noexcept {
  if (part.empty()) return 0;
  const std::less_equal<const char*> notAfter;
  if (notAfter(whole.data(), part.data()) && notAfter(part.data() + part.size(), whole.data() + whole.size())) {
    return static_cast<std::size_t>(part.data() - whole.data());
  }
  return whole.find(part);
}

}  // namespace

// Places the texts of one record aside from it, so that they may view the record's own
// strings until commit() takes the new ones.
class ReportSummary::Builder {
 public:
  explicit Builder(std::string path) : path_(std::move(path)) {}

  const std::string& path() const noexcept { return path_; }

  // `text` at offset `at` of the path when it stands there, else in the spare string.
  Piece inPath(std::string_view text, std::size_t at) {
    if (text.empty()) return {};
    if (at <= path_.size() && path_.size() - at >= text.size() && path_.compare(at, text.size(), text) == 0) {
      return {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(text.size()), Where::path};
    }
    return spare(text);
  }
  // A piece of the path already known to hold the text.
  static Piece known(std::size_t at, std::size_t size) {
    return {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(size), Where::path};
  }
  Piece constant(std::string_view text) {
    if (const std::size_t i = constantIndex(text); i != std::size(kConstants)) {
      return {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(text.size()), Where::constant};
    }
    return spare(text);
  }
  Piece key(std::string_view text) {
    if (text.size() > sizeof key_) return spare(text);
    std::memcpy(key_, text.data(), text.size());
    return {0, static_cast<std::uint32_t>(text.size()), Where::inlineKey};
  }
  Piece spare(std::string_view text) {
    if (text.empty()) return {};
    const Piece kept{static_cast<std::uint32_t>(spare_.size()), static_cast<std::uint32_t>(text.size()), Where::spare};
    spare_.append(text);
    return kept;
  }
  // The title, where the file name shows it when it does.
  Piece title(std::string_view title, std::string_view fileName, Piece name) {
    std::size_t at = std::string::npos;
    if (name.where() == Where::path) {
      if (const std::size_t in = offsetIn(fileName, title); in != std::string::npos) at = name.at + in;
    }
    return inPath(title, at);
  }

  void commit(ReportSummary& s) {
    s.fullPath_ = std::move(path_);
    s.block_.reset();
    s.spare_ = std::move(spare_);
    std::memcpy(s.key_, key_, sizeof key_);
  }

 private:
  std::string path_;
  std::string spare_;
  char key_[10] = {};
};

ReportSummary::ReportSummary(std::string_view type, std::int64_t year, std::int64_t month, std::int64_t day,
                             std::string_view dateKey, std::string_view title, std::string_view ext,
                             std::string_view fileName, std::string_view relPath, std::string fullPath,
                             std::optional<FileVersion> version)
    : year(year), month(month), day(day), version(std::move(version)) {
  setTexts(type, dateKey, title, ext, fileName, relPath, std::move(fullPath));
}

std::string_view ReportSummary::view(Piece p) const noexcept {
  switch (p.where()) {
    case Where::path:
      return std::string_view(fullPath().data() + p.at, p.size);
    case Where::spare:
      return std::string_view(spare_.data() + p.at, p.size);
    case Where::constant:
      return kConstants[p.at];
    case Where::inlineKey:
      return std::string_view(key_, p.size);
  }
  return {};
}

void ReportSummary::setTexts(std::string_view type, std::string_view dateKey, std::string_view title,
                             std::string_view ext, std::string_view fileName, std::string_view relPath,
                             std::string fullPath) {
  Builder b(std::move(fullPath));
  const std::size_t size = b.path().size();
  const Piece name = b.inPath(fileName, fileName.size() <= size ? size - fileName.size() : std::string::npos);
  const Piece rel = b.inPath(relPath, relPath.size() <= size ? size - relPath.size() : std::string::npos);
  const Piece titled = b.title(title, fileName, name);
  const Piece typed = b.constant(type);
  const Piece extended = b.constant(ext);
  const Piece keyed = b.key(dateKey);
  b.commit(*this);
  fileName_ = name;
  relPath_ = rel;
  title_ = titled;
  type_ = typed;
  ext_ = extended;
  dateKey_ = keyed;
}

void ReportSummary::setTextsInFolder(std::string_view type, std::string_view dateKey, std::string_view title,
                                     std::string_view ext, std::string_view yearPath, std::string_view yearName,
                                     std::string_view fileName, const PathBlock* block) {
  if (!joinsPlainly(yearPath, fileName) || !yearPath.ends_with(yearName)) {
    std::string relPath;
    relPath.append(yearName).append("/").append(fileName);
    setTexts(type, dateKey, title, ext, fileName, relPath, childPath(yearPath, fileName));
    return;
  }
  // The path is written here, so where each text lies in it is known without a search, and
  // the texts, views of a listing, are written straight into the record.
  const std::size_t nameAt = yearPath.size() + 1;
  const std::size_t pathSize = nameAt + fileName.size();
  // Written at the end of the scan's block, or as the record's own string.
  std::string& target = block != nullptr ? **block : fullPath_;
  const std::size_t at = block != nullptr ? target.size() : 0;
  // The size is given back as written: GCC 12 hands the callback the capacity, not the size asked.
  target.resize_and_overwrite(at + pathSize, [&](char* p, std::size_t) {
    std::memcpy(p + at, yearPath.data(), yearPath.size());
    p[at + yearPath.size()] = pathSeparator();
    std::memcpy(p + at + nameAt, fileName.data(), fileName.size());
    return at + pathSize;
  });
  if (block != nullptr) {
    fullPath_.clear();
    block_ = *block;
    pathAt_ = static_cast<std::uint32_t>(at);
    pathSize_ = static_cast<std::uint32_t>(pathSize);
  } else {
    block_.reset();
  }
  const std::string_view path = fullPath();
  spare_.clear();
  fileName_ = {static_cast<std::uint32_t>(nameAt), static_cast<std::uint32_t>(fileName.size()), Where::path};
  // The relative path ends the full path where the separator is a forward slash: everywhere
  // but on Windows.
  const std::size_t relSize = yearName.size() + 1 + fileName.size();
  if (path[yearPath.size()] == '/') {
    relPath_ = {static_cast<std::uint32_t>(path.size() - relSize), static_cast<std::uint32_t>(relSize), Where::path};
  } else {
    relPath_ = {0, static_cast<std::uint32_t>(relSize), Where::spare};
    spare_.append(yearName).append("/").append(fileName);
  }
  const auto keep = [this](std::string_view text) {
    const Piece kept{static_cast<std::uint32_t>(spare_.size()), static_cast<std::uint32_t>(text.size()), Where::spare};
    spare_.append(text);
    return kept;
  };
  if (const std::size_t in = offsetIn(fileName, title); in != std::string::npos) {
    title_ = {static_cast<std::uint32_t>(nameAt + in), static_cast<std::uint32_t>(title.size()), Where::path};
  } else {
    title_ = keep(title);
  }
  const std::size_t typeIndex = constantIndex(type);
  type_ = typeIndex != std::size(kConstants)
              ? Piece{static_cast<std::uint32_t>(typeIndex), static_cast<std::uint32_t>(type.size()), Where::constant}
              : keep(type);
  const std::size_t extIndex = constantIndex(ext);
  ext_ = extIndex != std::size(kConstants)
             ? Piece{static_cast<std::uint32_t>(extIndex), static_cast<std::uint32_t>(ext.size()), Where::constant}
             : keep(ext);
  if (dateKey.size() <= sizeof key_) {
    std::memcpy(key_, dateKey.data(), dateKey.size());
    dateKey_ = {0, static_cast<std::uint32_t>(dateKey.size()), Where::inlineKey};
  } else {
    dateKey_ = keep(dateKey);
  }
}

bool operator==(const ReportSummary& a, const ReportSummary& b) noexcept {
  return a.type() == b.type() && a.year == b.year && a.month == b.month && a.day == b.day &&
         a.dateKey() == b.dateKey() && a.title() == b.title() && a.ext() == b.ext() &&
         a.fileName() == b.fileName() && a.relPath() == b.relPath() && a.fullPath() == b.fullPath() &&
         a.version == b.version;
}

}  // namespace tomeliq
