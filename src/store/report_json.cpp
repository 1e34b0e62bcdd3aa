#include "store/report_json.h"

#include <charconv>
#include <concepts>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>

#include "util/json_pieces.h"
#include "util/json_text.h"

namespace tomeliq {

namespace {

// A version's hash as the page holds it: 16 lower-case hex digits.
std::string hashText(std::uint64_t hash) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kDigits[hash & 0xf];
  return out;
}

// The records' keys and values, in order: the only list of them. The JSON tree and the text
// writer are both made from it, so a field added here reaches both.
// The 64-bit fields as decimal text: the page's numbers are doubles and would round them.
template <class Visit>
void eachField(const FileVersion& v, Visit&& visit) {
  visit("mtimeNs", std::to_string(v.mtimeNs));
  visit("size", v.size);
  visit("fileId", std::to_string(v.fileId));
  // Left out where the version's maker had no bytes to hash (a listing's stamps).
  if (v.hash) visit("hash", hashText(*v.hash));
}

template <class Visit>
void eachField(const ReportSummary& s, Visit&& visit) {
  visit("type", s.type());
  visit("year", s.year);
  visit("month", s.month);
  visit("day", s.day);
  visit("dateKey", s.dateKey());
  visit("title", s.title());
  visit("ext", s.ext());
  visit("fileName", s.fileName());
  visit("relPath", s.relPath());
  visit("fullPath", s.fullPath());
  visit("version", s.version);
}

template <class Visit>
void eachField(const ReportDocument& d, Visit&& visit) {
  eachField(static_cast<const ReportSummary&>(d), visit);
  visit("content", d.content);
  visit("isCreated", d.isCreated);
  visit("copiedFrom", d.copiedFrom);
  visit("encoding", d.encoding);
  visit("readOnly", d.readOnly);
}

template <class Visit>
void eachField(const MonthGroup& g, Visit&& visit) {
  visit("year", g.year);
  visit("month", g.month);
  visit("key", g.key);
  visit("label", g.label);
  visit("hasMonthly", g.hasMonthly);
  visit("monthlyReport", g.monthlyReport);
  visit("dailyReports", g.dailyReports);
}

template <class Visit>
void eachField(const MonthOutline& m, Visit&& visit) {
  visit("year", m.year);
  visit("month", m.month);
  visit("key", m.key);
  visit("label", m.label);
  visit("hasMonthly", m.hasMonthly);
  visit("days", m.days);
}

template <class Visit>
void eachField(const YearOutline& y, Visit&& visit) {
  visit("year", y.year);
  visit("months", y.months);
}

template <class T>
concept Record = requires(const T& r) { eachField(r, [](const char*, const auto&) {}); };

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// ---- The tree ----

template <class T>
nlohmann::ordered_json treeOf(const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return toValidUtf8(value);
  } else if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T>) {
    return value;
  } else if constexpr (IsOptional<T>::value) {
    return value ? treeOf(*value) : nlohmann::ordered_json(nullptr);
  } else if constexpr (IsVector<T>::value) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : value) out.push_back(treeOf(item));
    return out;
  } else {
    static_assert(Record<T>, "a field type that the JSON of the records does not know");
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    eachField(value, [&](const char* key, const auto& field) { out[key] = treeOf(field); });
    return out;
  }
}

// ---- The text, byte for byte what dumpJson gives for the tree ----

// A string value as nlohmann writes it without ASCII escaping: quote, backslash and control
// characters escaped, bytes that are not UTF-8 replaced the way toValidUtf8 replaces them.
void putString(std::string& out, std::string_view text) {
  out.push_back('"');
  appendJsonString(out, text);
  out.push_back('"');
}

// The same into pieces, where a long text stays a view of the record.
void putString(JsonPieces& out, std::string_view text) {
  out.push_back('"');
  out.appendString(text);
  out.push_back('"');
}

// `Out` is a std::string or JsonPieces.
template <class Out, class T>
void putValue(Out& out, const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    putString(out, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out.append(value ? "true" : "false");
  } else if constexpr (std::is_integral_v<T>) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      putValue(out, *value);
    } else {
      out.append("null");
    }
  } else if constexpr (IsVector<T>::value) {
    out.push_back('[');
    bool first = true;
    for (const auto& item : value) {
      if (!first) out.push_back(',');
      first = false;
      putValue(out, item);
    }
    out.push_back(']');
  } else {
    static_assert(Record<T>, "a field type that the JSON of the records does not know");
    out.push_back('{');
    bool first = true;
    // Each key is a literal: its length is known here, so it goes in with one copy.
    eachField(value, [&]<std::size_t N>(const char (&key)[N], const auto& field) {
      char head[N + 3];
      head[0] = ',';
      head[1] = '"';
      std::memcpy(head + 2, key, N - 1);
      head[N + 1] = '"';
      head[N + 2] = ':';
      out.append(first ? std::string_view(head + 1, N + 2) : std::string_view(head, N + 3));
      first = false;
      putValue(out, field);
    });
    out.push_back('}');
  }
}

template <class T>
std::string textOf(const T& value, std::size_t expectedSize) {
  std::string out;
  out.reserve(expectedSize);
  putValue(out, value);
  return out;
}

// About what one summary takes as text, so that a listing grows its buffer a few times only.
std::size_t summarySize(const ReportSummary& s) {
  return 230 + s.title().size() + s.fileName().size() + s.relPath().size() + s.fullPath().size();
}

}  // namespace

nlohmann::ordered_json toJson(const FileVersion& version) { return treeOf(version); }
nlohmann::ordered_json toJson(const ReportSummary& summary) { return treeOf(summary); }
nlohmann::ordered_json toJson(const ReportDocument& document) { return treeOf(document); }
nlohmann::ordered_json toJson(const MonthGroup& group) { return treeOf(group); }
nlohmann::ordered_json toJson(const std::vector<MonthGroup>& listing) { return treeOf(listing); }
nlohmann::ordered_json toJson(const std::vector<YearOutline>& outline) { return treeOf(outline); }

std::string toJsonText(const ReportSummary& summary) { return textOf(summary, summarySize(summary)); }

std::string toJsonText(const ReportDocument& document) {
  return textOf(document, summarySize(document) + document.content.size() + document.content.size() / 8 + 64);
}

JsonPieces toJsonPieces(ReportDocument document) {
  // Held where it stays put, so that the views of its texts hold as long as the pieces.
  auto held = std::make_shared<const ReportDocument>(std::move(document));
  JsonPieces out;
  putValue(out, *held);
  out.keep(std::move(held));
  return out;
}

std::string toJsonText(const MonthGroup& group) { return textOf(group, 0); }

std::string toJsonText(const std::vector<MonthGroup>& listing) {
  std::size_t expected = 2;
  for (const MonthGroup& g : listing) {
    expected += 128 + (g.monthlyReport ? summarySize(*g.monthlyReport) : 4);
    for (const ReportSummary& s : g.dailyReports) expected += summarySize(s) + 1;
  }
  return textOf(listing, expected);
}

std::string toJsonText(const std::vector<YearOutline>& outline) {
  std::size_t expected = 2;
  for (const YearOutline& y : outline) expected += 24 + y.months.size() * 200;
  return textOf(outline, expected);
}

}  // namespace tomeliq
