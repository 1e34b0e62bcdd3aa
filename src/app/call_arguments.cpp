#include "app/call_arguments.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/json_in_order.h"
#include "util/json_text.h"
#include "util/utf8_decode.h"

namespace tomeliq {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kLongString = 64 * 1024;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at `at`, or nothing.
std::optional<char32_t> hex4(std::string_view s, size_t at) {
  if (at + 4 > s.size()) return std::nullopt;
  char32_t v = 0;
  for (size_t i = 0; i < 4; ++i) {
    int d = hexValue(s[at + i]);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<char32_t>(d);
  }
  return v;
}

// The value of the string literal `body` (the bytes between its quotes), or nothing when the
// JSON library would refuse it; then the library's own parse gives the error.
std::optional<std::string> decodeString(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  size_t i = 0;
  while (i < body.size()) {
    size_t plain = i;
    while (plain < body.size() && body[plain] != '\\' && static_cast<unsigned char>(body[plain]) >= 0x20) ++plain;
    out.append(body.substr(i, plain - i));
    i = plain;
    if (i == body.size()) break;
    if (body[i] != '\\' || i + 1 == body.size()) return std::nullopt;  // a control character
    char e = body[i + 1];
    i += 2;
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        std::optional<char32_t> c = hex4(body, i);
        if (!c) return std::nullopt;
        i += 4;
        if (*c >= 0xDC00 && *c <= 0xDFFF) return std::nullopt;
        if (*c >= 0xD800 && *c <= 0xDBFF) {
          if (i + 2 > body.size() || body[i] != '\\' || body[i + 1] != 'u') return std::nullopt;
          std::optional<char32_t> low = hex4(body, i + 2);
          if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          i += 6;
          *c = 0x10000 + ((*c - 0xD800) << 10) + (*low - 0xDC00);
        }
        appendUtf8(out, *c);
        break;
      }
      default: return std::nullopt;
    }
  }
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

// The end of the string literal that opens at `open` (the index of its closing quote).
std::optional<size_t> stringEnd(std::string_view text, size_t open) {
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i;
    }
  }
  return std::nullopt;
}

struct LongString {
  size_t index;  // its place in the top-level array
  std::string value;
};

}  // namespace

Result<Json> parseCallArguments(std::string_view text, size_t longString) {
  // The long strings directly in the array are decoded here and stand as "" in a short copy
  // of the text; anything this walk does not expect is left to the library on the whole text.
  std::vector<LongString> longStrings;
  std::string shortText;
  size_t copiedUpTo = 0;
  int depth = 0;
  size_t index = 0;
  bool plain = true;
  for (size_t i = 0; i < text.size() && plain; ++i) {
    char c = text[i];
    if (c == '"') {
      std::optional<size_t> end = stringEnd(text, i);
      if (!end) break;
      if (depth == 1 && *end - i - 1 >= longString) {
        std::optional<std::string> value = decodeString(text.substr(i + 1, *end - i - 1));
        if (!value) {
          plain = false;
          break;
        }
        if (shortText.empty()) shortText.reserve(1024);
        shortText.append(text.substr(copiedUpTo, i - copiedUpTo)).append("\"\"");
        copiedUpTo = *end + 1;
        longStrings.push_back({index, *std::move(value)});
      }
      i = *end;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',' && depth == 1) {
      ++index;
    }
  }
  if (!plain || longStrings.empty()) return parseJsonInOrder(text);

  shortText.append(text.substr(copiedUpTo));
  Result<Json> parsed = parseJsonInOrder(shortText);
  if (!parsed || !parsed->is_array()) return parseJsonInOrder(text);  // the error as the whole text gives it
  for (LongString& s : longStrings) {
    Json& slot = s.index < parsed->size() ? (*parsed)[s.index] : *parsed;
    if (!slot.is_string() || !slot.get_ref<const std::string&>().empty()) return parseJsonInOrder(text);
    slot.get_ref<std::string&>() = std::move(s.value);
  }
  return parsed;
}

Result<Json> parseCallArguments(std::string_view text) { return parseCallArguments(text, kLongString); }

}  // namespace tomeliq
