/*
 * Turns a call that arrives as a method name and JSON arguments into a typed call on App, and its
 * result back into JSON text or an Error. Both public dispatch functions go through
 * dispatchParsed, which finds the name in kMethods, parses the arguments only then, and runs the
 * entry's lambda. There callWith decodes the arguments with the decodeArg overloads, and an
 * encoded overload writes what App answers. Strings are moved out of the parsed arguments, so a
 * parsed array serves one call. The method table is constant, and no state is kept between calls.
 */
#include "app/bridge_dispatch.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "app/app.h"
#include "app/call_arguments.h"
#include "config/config_json.h"
#include "config/json_in_order.h"
#include "util/json_text.h"
#include "util/page_memory.h"

namespace tomeliq {

namespace {

using Json = nlohmann::ordered_json;

// Names a value's kind for the "not ..." end of an error message. The order matters: is_number is
// also true for the two narrower number kinds, so tested first it would hide them, and 1.5 would
// read as "a number".
std::string kindOf(const Json& v) {
  if (v.is_string()) return "a string";
  if (v.is_boolean()) return "a boolean";
  if (v.is_number_float()) return "a number with a fraction or an exponent";
  if (v.is_number_unsigned()) return "a number outside the signed 64-bit range";
  if (v.is_number()) return "a number";
  if (v.is_array()) return "an array";
  if (v.is_object()) return "an object";
  return "null";
}

// Decoding of one argument by its parameter type; JSON null gives the type's empty value.
Status decodeArg(const Json& v, std::int64_t& out) {
  // Null counts as 0 here, so a method cannot tell an argument sent as null from one sent as 0.
  if (v.is_null()) {
    out = 0;
    return {};
  }
  // The library stores a parsed whole number without a minus sign as unsigned 64-bit, so the upper
  // bound is compared in that type, before the cast. 9223372036854775807 passes;
  // 9223372036854775808 falls through to the error.
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (v.is_number_unsigned() && v.get<std::uint64_t>() <= kMax) {
    out = static_cast<std::int64_t>(v.get<std::uint64_t>());
    return {};
  }
  // Negative numbers such as -5 come this way. is_number_integer is true for unsigned values too,
  // so they are excluded: one that failed the bound above would otherwise be converted and turn
  // negative.
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    out = v.get<std::int64_t>();
    return {};
  }
  // Fractions and exponents end here even when the value is whole: 5.0 and 1e3 are parsed as
  // floating point and refused.
  return fail(ErrorKind::invalidInput, "must be a whole number within the signed 64-bit range, not " + kindOf(v));
}

// The text is moved out: each argument is decoded once, and a report's text is the bulk of a
// large call. NOTE: the arguments are always dispatchCall's own parsed value, never const
// itself, so moving out of it is sound.
Status decodeArg(const Json& v, std::string& out) {
  if (v.is_null()) {
    out.clear();
    return {};
  }
  if (v.is_string()) {
    // get_ref throws unless the stored type matches, so the is_string test has to come first.
    // Afterwards the element is still a string, but its content must not be relied on.
    out = std::move(const_cast<Json&>(v).get_ref<std::string&>());
    return {};
  }
  return fail(ErrorKind::invalidInput, "must be a string, not " + kindOf(v));
}

// A record's version as the page received it: null for a report that had no file.
Status decodeArg(const Json& v, std::optional<FileVersion>& out) {
  // Cleared first, so that both null and a refused value leave no version behind.
  out.reset();
  if (v.is_null()) return {};
  // Reads a decimal number sent as a string; a JavaScript number is exact only up to 2^53. `value`
  // is generic, so from_chars checks the range against the type of the field it fills.
  auto digits = [](const Json& field, auto& value) {
    if (!field.is_string()) return false;
    const std::string text = field.get<std::string>();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "12x" stops at the x and is refused, and so is a number too
    // large for the field.
    return ec == std::errc() && ptr == end && !text.empty();
  };
  // The hash: 16 hex digits, or null or absent when the record's maker had no bytes to hash.
  auto hash = [](const Json& field, std::optional<std::uint64_t>& value) {
    // Null succeeds without touching `value`, so the hash stays unset, just as when the key is
    // absent.
    if (field.is_null()) return true;
    if (!field.is_string()) return false;
    const std::string& text = field.get_ref<const std::string&>();
    std::uint64_t parsed = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, 16);
    // Base 16 takes both letter cases but no 0x prefix. The length test demands the leading zeros:
    // "00000000000000ff" gives 255, while "ff" parses and is still refused. Sixteen digits fill 64
    // bits exactly, so a text of the right length cannot overflow.
    if (ec != std::errc() || ptr != text.data() + text.size() || text.size() != 16) return false;
    value = parsed;
    return true;
  };
  // Filled apart from `out`, which gets it only when every field has passed; a half-read version
  // never reaches the caller.
  FileVersion version;
  // The contains tests must stay ahead of the lookups: on a const object, operator[] with a
  // missing key is undefined behaviour. The hash alone may be missing, but one that is present
  // must be well formed.
  if (v.is_object() && v.contains("mtimeNs") && v.contains("size") && v.contains("fileId") &&
      digits(v["mtimeNs"], version.mtimeNs) && digits(v["fileId"], version.fileId) && v["size"].is_number_unsigned() &&
      (!v.contains("hash") || hash(v["hash"], version.hash))) {
    version.size = v["size"].get<std::uint64_t>();
    out = version;
    return {};
  }
  return fail(ErrorKind::invalidInput, "must be a file version {mtimeNs, size, fileId, hash} or null, not " + kindOf(v));
}

Status decodeArg(const Json& v, AppConfig& out) {
  // From an empty record, so a key the page leaves out arrives empty or 0.
  out = AppConfig{};
  // An error from here gets the method and argument put in front of it by callWith, as with the
  // other overloads.
  return applyConfigJson(v, out);
}

// Runs `run` with the arguments decoded by the types of `P...`; `names` label them in messages.
template <class... P, class Run>
Result<JsonPieces> callWith(std::string_view method, const std::array<std::string_view, sizeof...(P)>& names,
                             const Json& args, Run run) {
  // `args` must already be an array, which dispatchParsed checks. The count must match exactly:
  // optional arguments are sent as null, not left out. ListMonth with one argument gives
  // "ListMonth: expected 2 arguments (year, month), got 1".
  if (args.size() != sizeof...(P)) {
    std::string list;
    for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    return fail(ErrorKind::invalidInput, std::string(method) + ": expected " + std::to_string(sizeof...(P)) +
                (sizeof...(P) == 1 ? " argument" : " arguments") + (list.empty() ? "" : " (" + list + ")") +
                ", got " + std::to_string(args.size()));
  }
  // One default-made value for each parameter, for decodeArg to fill. The element's type picks the
  // overload, so a new parameter type needs a decodeArg of its own.
  std::tuple<P...> values;
  std::optional<Error> bad;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          // A fold cannot be broken off, so the remaining steps do nothing once an error is set.
          if (bad) return;
          if (Status s = decodeArg(args[I], std::get<I>(values)); !s) {
            // Positions are counted from 1 in the message: "ListMonth: argument 2 (month) must be
            // a whole number within the signed 64-bit range, not a string". The kind is
            // invalidInput whatever the decoder gave.
            bad = Error{std::string(method) + ": argument " + std::to_string(I + 1) + " (" + std::string(names[I]) +
                        ") " + s.error().message, ErrorKind::invalidInput};
          }
        }(),
        ...);
  }(std::index_sequence_for<P...>{});
  if (bad) return std::unexpected(*std::move(bad));
  // Applying the tuple as an rvalue moves each value into the parameters of `run`, so a long text
  // is not copied on its way to App.
  return std::apply(run, std::move(values));
}

// Result encoding: records as objects with their JSON keys, lists as arrays, nothing as null.
// A document goes in pieces, its long text written out only as the answer is sent.
template <class T>
Result<JsonPieces> encoded(const Result<T>& result) {
  // This template serves the result types that have no overload of their own below; on an equal
  // match the plain function is preferred to the template. Which branch is compiled depends on
  // whether a toJsonText exists for the type.
  if (!result) return std::unexpected(result.error());
  // The records' text is written directly: the same bytes, without building a tree first.
  if constexpr (requires { toJsonText(*result); }) {
    return JsonPieces(toJsonText(*result));
  } else {
    return JsonPieces(dumpJson(Json(toJson(*result))));
  }
}
// Taken by value, unlike the template's const reference, so that the document can be moved into
// the pieces rather than copied.
Result<JsonPieces> encoded(Result<ReportDocument> result) {
  if (!result) return std::unexpected(result.error());
  return toJsonPieces(*std::move(result));
}
// {"conflict":false,"record":{...}} or {"conflict":true,"record":{...} or null}.
Result<JsonPieces> encoded(Result<CheckedWrite> result) {
  if (!result) return std::unexpected(result.error());
  // The wrapper is written by hand because the record is added as pieces; building a Json tree
  // around it would need its text in full.
  JsonPieces out(result->conflict ? R"({"conflict":true,"record":)" : R"({"conflict":false,"record":)");
  if (result->record) {
    out.append(toJsonPieces(*std::move(result->record)));
  } else {
    // Null stands for a missing record whether or not there was a conflict.
    out.append("null");
  }
  out.push_back('}');
  return out;
}
// Having no document is a success answered with null, not an error. The double dereference of the
// moved result moves the document out of the optional inside it.
Result<JsonPieces> encoded(Result<std::optional<ReportDocument>> result) {
  if (!result) return std::unexpected(result.error());
  return *result ? toJsonPieces(**std::move(result)) : JsonPieces("null");
}
// {"reports":[...]}: the period's reports, oldest first.
Result<JsonPieces> encoded(Result<std::vector<ReportDocument>> result) {
  if (!result) return std::unexpected(result.error());
  JsonPieces out(R"({"reports":[)");
  // The order is that of the vector; nothing is sorted here. Each document is moved out in turn,
  // and an empty list gives {"reports":[]}.
  for (std::size_t i = 0; i < result->size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append(toJsonPieces(std::move((*result)[i])));
  }
  out.append("]}");
  return out;
}
// {"outcome":"saved","path":"..."}, "cancelled" or "download" with the empty path.
Result<JsonPieces> encoded(const Result<ExportOutcome>& result) {
  if (!result) return std::unexpected(result.error());
  // Any kind other than saved and download is reported as "cancelled", so a kind added to the enum
  // needs its own case here.
  const char* outcome = result->kind == ExportOutcome::Kind::saved       ? "saved"
                        : result->kind == ExportOutcome::Kind::download ? "download"
                                                                        : "cancelled";
  // A file path need not be valid UTF-8, but a JSON string must be.
  return JsonPieces(dumpJson(Json{{"outcome", outcome}, {"path", toValidUtf8(result->path)}}));
}
// Success carries no value, so the page's promise resolves with null.
Result<JsonPieces> encoded(const Status& result) {
  if (!result) return std::unexpected(result.error());
  return JsonPieces("null");
}
Result<JsonPieces> encoded(const Result<AppConfig>& result) {
  if (!result) return std::unexpected(result.error());
  return JsonPieces(dumpJson(configToJson(*result)));
}
Result<JsonPieces> encoded(const Result<DataDirState>& result) {
  if (!result) return std::unexpected(result.error());
  return JsonPieces(dumpJson(Json{{"dataDir", toValidUtf8(result->dataDir)}, {"exists", result->exists}}));
}
Result<JsonPieces> encoded(const Result<std::string>& result) {
  if (!result) return std::unexpected(result.error());
  // Json adds the quotes and escapes: a"b becomes "a\"b". Parentheses matter, since braces can
  // make nlohmann build a one-element array instead.
  return JsonPieces(dumpJson(Json(*result)));
}
Result<JsonPieces> encoded(const Result<std::vector<std::string>>& result) {
  if (!result) return std::unexpected(result.error());
  return JsonPieces(dumpJson(Json(*result)));
}

using Call = Result<JsonPieces> (*)(App&, std::string_view method, const Json& args);

// One row of the method table. The lambdas capture nothing, which is what lets them convert to a
// plain function pointer; the App comes in with each call.
struct BoundMethod {
  // Compared byte for byte with the requested name. It is a view, so it must refer to text that
  // lasts as long as the table, as the string literals do.
  std::string_view name;
  // Set for each row as long as the table's declared size matches its rows. With a size too large,
  // the spare rows would get an empty name and a null pointer; too small does not compile.
  Call call;
};

// The bound methods, in the order the bridge script defines them.
const std::array<BoundMethod, 38> kMethods{{
    {"GetConfig",
     [](App& app, std::string_view m, const Json& a) {
       // GetConfig's plain value is wrapped in a Result so that it picks the matching encoded
       // overload. Capturing by reference is fine, as callWith runs the lambda before it returns.
       return callWith<>(m, {}, a, [&] { return encoded(Result<AppConfig>(app.GetConfig())); });
     }},
    {"SaveConfig",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<AppConfig>(m, {"settings"}, a, [&](AppConfig c) { return encoded(app.SaveConfig(c)); });
     }},
    {"SelectDataDir",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<>(m, {}, a, [&] { return encoded(app.SelectDataDir()); });
     }},
    {"OpenDataDir",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<>(m, {}, a, [&] { return encoded(app.OpenDataDir()); });
     }},
    {"GetSystemFonts",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<>(m, {}, a, [&] { return encoded(Result<std::vector<std::string>>(app.GetSystemFonts())); });
     }},
    {"GetTodayDate",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<>(m, {}, a, [&] { return encoded(Result<std::string>(app.GetTodayDate())); });
     }},
    {"ListMonths",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<>(m, {}, a, [&] { return encoded(app.ListMonths()); });
     }},
    {"ListMonth",
     [](App& app, std::string_view m, const Json& a) {
       // Types, names and lambda parameters correspond by position alone. Swapping two names of
       // equal type still compiles and only mislabels the errors. Ranges are not checked here:
       // month 13 is passed on as it is.
       return callWith<std::int64_t, std::int64_t>(m, {"year", "month"}, a, [&](std::int64_t y, std::int64_t mo) {
         return encoded(app.ListMonth(y, mo));
       });
     }},
    {"ListMonthOutline",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<>(m, {}, a, [&] { return encoded(app.ListMonthOutline()); });
     }},
    {"OpenOrCreateDaily",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string>(m, {"dateKey"}, a,
                                    [&](std::string key) { return encoded(app.OpenOrCreateDaily(key)); });
     }},
    {"OpenOrCreateMonthly",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::int64_t, std::int64_t>(m, {"year", "month"}, a, [&](std::int64_t y, std::int64_t mo) {
         return encoded(app.OpenOrCreateMonthly(y, mo));
       });
     }},
    {"SaveReport",
     [](App& app, std::string_view m, const Json& a) {
       // All five arguments are required whatever the type; a null day arrives as 0.
       return callWith<std::string, std::int64_t, std::int64_t, std::int64_t, std::string>(
           m, {"type", "year", "month", "day", "content"}, a,
           [&](std::string type, std::int64_t y, std::int64_t mo, std::int64_t d, std::string content) {
             // The text moves on into the record the answer is written from.
             return encoded(app.SaveReport(type, y, mo, d, std::move(content)));
           });
     }},
    {"RenameDailyTitle",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::int64_t, std::int64_t, std::int64_t, std::string>(
           m, {"year", "month", "day", "title"}, a,
           [&](std::int64_t y, std::int64_t mo, std::int64_t d, std::string title) {
             return encoded(app.RenameDailyTitle(y, mo, d, title));
           });
     }},
    {"ChangeReportExt",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::int64_t, std::int64_t, std::int64_t, std::string>(
           m, {"type", "year", "month", "day", "format"}, a,
           [&](std::string type, std::int64_t y, std::int64_t mo, std::int64_t d, std::string format) {
             return encoded(app.ChangeReportExt(type, y, mo, d, format));
           });
     }},
    {"AppendToMonthly",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::int64_t, std::int64_t, std::string>(
           m, {"year", "month", "text"}, a,
           [&](std::int64_t y, std::int64_t mo, std::string text) {
             return encoded(app.AppendToMonthly(y, mo, text));
           });
     }},
    {"SearchReports",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::int64_t>(m, {"query", "limit"}, a, [&](std::string query, std::int64_t limit) {
         return encoded(app.SearchReports(query, limit));
       });
     }},
    {"SaveReportChecked",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::optional<FileVersion>, std::string>(
           m, {"fullPath", "version", "content"}, a,
           [&](std::string path, std::optional<FileVersion> v, std::string content) {
             // Kept in a variable, so that `content` can be freed between the save and the
             // encoding.
             auto saved = app.SaveReportChecked(path, v, content);
             // Has to follow the save, which still reads the text, and precede the encoding, so
             // that the request's copy is gone while the answer is built.
             releaseText(content);  // the record holds the text now
             // `saved` is a named variable, so without the move the by-value encoded would copy
             // the record and its text.
             return encoded(std::move(saved));
           });
     }},
    {"RenameDailyTitleChecked",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::optional<FileVersion>, std::string>(
           m, {"fullPath", "version", "title"}, a, [&](std::string path, std::optional<FileVersion> v, std::string title) {
             return encoded(app.RenameDailyTitleChecked(path, v, title));
           });
     }},
    {"ChangeReportExtChecked",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::optional<FileVersion>, std::string>(
           m, {"fullPath", "version", "format"}, a, [&](std::string path, std::optional<FileVersion> v, std::string ext) {
             return encoded(app.ChangeReportExtChecked(path, v, ext));
           });
     }},
    {"AppendToMonthlyChecked",
     [](App& app, std::string_view m, const Json& a) {
       // The version sits between two strings here, so the argument order differs from the
       // unchecked AppendToMonthly; year and month are sent along with the path.
       return callWith<std::int64_t, std::int64_t, std::string, std::optional<FileVersion>, std::string>(
           m, {"year", "month", "fullPath", "version", "text"}, a,
           [&](std::int64_t y, std::int64_t mo, std::string path, std::optional<FileVersion> v, std::string text) {
             return encoded(app.AppendToMonthlyChecked(y, mo, path, v, text));
           });
     }},
    {"ReadReport",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string>(m, {"fullPath"}, a, [&](std::string path) { return encoded(app.ReadReport(path)); });
     }},
    {"ReadReportRange",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::string>(m, {"fromKey", "toKey"}, a, [&](std::string from, std::string to) {
         return encoded(app.ReadReportRange(from, to));
       });
     }},
    {"ExportFile",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::string>(m, {"suggestedName", "content"}, a,
                                                 [&](std::string name, std::string content) {
                                                   return encoded(app.ExportFile(name, content));
                                                 });
     }},
    {"SaveConflictCopy",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::string>(m, {"fullPath", "content"}, a, [&](std::string path, std::string c) {
         return encoded(app.SaveConflictCopy(path, c));
       });
     }},
    {"SaveFontSettings",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::int64_t>(m, {"fontFamily", "fontSize"}, a,
                                                  [&](std::string family, std::int64_t size) {
                                                    return encoded(app.SaveFontSettings(family, size));
                                                  });
     }},
    {"ListSnapshots",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::int64_t, std::int64_t, std::int64_t>(
           m, {"type", "year", "month", "day"}, a, [&](std::string type, std::int64_t y, std::int64_t mo, std::int64_t d) {
             return encoded(app.ListSnapshots(type, y, mo, d));
           });
     }},
    {"ReadSnapshot",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::int64_t>(m, {"id"}, a, [&](std::int64_t id) { return encoded(app.ReadSnapshot(id)); });
     }},
    {"RestoreSnapshot",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::optional<FileVersion>, std::int64_t>(
           m, {"fullPath", "version", "id"}, a, [&](std::string path, std::optional<FileVersion> v, std::int64_t id) {
             return encoded(app.RestoreSnapshot(path, v, id));
           });
     }},
    {"ListDeletedReports",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<>(m, {}, a, [&] { return encoded(app.ListDeletedReports()); });
     }},
    {"RestoreDeletedReport",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::int64_t>(m, {"id"}, a,
                                     [&](std::int64_t id) { return encoded(app.RestoreDeletedReport(id)); });
     }},
    {"GetHistoryStatus",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<>(m, {}, a, [&] { return encoded(Result<std::string>(app.GetHistoryStatus())); });
     }},
    {"TakeHistoryNotice",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<>(m, {}, a, [&] { return encoded(Result<std::string>(app.TakeHistoryNotice())); });
     }},
    {"DeleteReport",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string>(m, {"fullPath"}, a,
                                    [&](std::string path) { return encoded(app.DeleteReport(path)); });
     }},
    {"ListConflictCopies",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string, std::int64_t, std::int64_t, std::int64_t>(
           m, {"type", "year", "month", "day"}, a, [&](std::string type, std::int64_t y, std::int64_t mo, std::int64_t d) {
             return encoded(app.ListConflictCopies(type, y, mo, d));
           });
     }},
    {"ReadConflictCopy",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string>(m, {"fullPath"}, a,
                                    [&](std::string path) { return encoded(app.ReadConflictCopy(path)); });
     }},
    {"ReadCarryOver",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<std::string>(m, {"dateKey"}, a,
                                    [&](std::string key) { return encoded(app.ReadCarryOver(key)); });
     }},
    {"GetDataDirState",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<>(m, {}, a, [&] { return encoded(Result<DataDirState>(app.GetDataDirState())); });
     }},
    {"CreateDataDir",
     [](App& app, std::string_view m, const Json& a) {
       return callWith<>(m, {}, a, [&] { return encoded(app.CreateDataDir()); });
     }},
}};

}  // namespace

// Copies the names out of kMethods on the first call and returns the same vector from then on. C++
// initialises a local static once even when threads race for it, and the reference stays valid
// until the program ends.
const std::vector<std::string>& boundMethodNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const BoundMethod& m : kMethods) out.emplace_back(m.name);
    return out;
  }();
  return names;
}

namespace {

// `parse` gives the arguments, once the method is known.
template <class Parse>
Result<JsonPieces> dispatchParsed(App& app, std::string_view method, Parse parse) {
  // Stays null when no row matches, which is how an unknown method is told from a known one.
  const BoundMethod* found = nullptr;
  for (const BoundMethod& m : kMethods) {
    if (m.name == method) found = &m;
  }
  // The name goes into messages, so invalid bytes are replaced there; the lookup above used the
  // bytes as received.
  const std::string name = toValidUtf8(method);
  // Returns before `parse` runs, so the arguments of an unknown method are not parsed at all.
  if (found == nullptr) return fail(ErrorKind::invalidInput, name + ": no such method");
  // Covers parsing, decoding, the App method and the encoding, so an exception from any of them
  // becomes an Error bearing the method's name.
  try {
    Result<Json> args = parse();
    if (!args) return fail(ErrorKind::invalidInput, name + ": the arguments are not a JSON array: " + args.error().message);
    // callWith relies on this test. The library gives null a size of 0, so without it the text
    // null would pass as an empty list for GetConfig, and an object with one key would count as
    // one argument.
    if (!args->is_array()) {
      return fail(ErrorKind::invalidInput, name + ": the arguments are not a JSON array but " + kindOf(*args));
    }
    // `method` equals a table name by now, so callWith can put it into messages unchanged. The
    // parsed array lives until the call is over, as decoding reads from it.
    return found->call(app, method, *args);
  } catch (const std::exception& ex) {
    // Nothing is thrown across the bridge, not even an allocation failure.
    return fail(name + ": " + ex.what());
  }
}

}  // namespace

// Parses straight from the caller's text, which must stay valid until this returns, and gives the
// answer as one string.
Result<std::string> dispatchCall(App& app, std::string_view method, std::string_view argsJson) {
  Result<JsonPieces> answer = dispatchParsed(app, method, [&] { return parseCallArguments(argsJson); });
  if (!answer) return std::unexpected(std::move(answer.error()));
  // Joining allocates the whole answer and happens after dispatchParsed has left its own try
  // block, so it needs one here.
  try {
    return answer->joined();
  } catch (const std::exception& ex) {
    return fail(toValidUtf8(method) + ": " + ex.what());
  }
}

Result<JsonPieces> dispatchReadCall(App& app, std::string_view method, CallArgumentsReader arguments) {
  // finish() moves the text out of the reader and leaves it empty, so it can give the arguments
  // once. The pieces are returned unjoined, for the shell to read as it sends them.
  return dispatchParsed(app, method, [&] { return arguments.finish(); });
}

}  // namespace tomeliq
