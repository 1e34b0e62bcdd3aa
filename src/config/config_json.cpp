/*
 * Moves the settings between JSON and AppConfig in both directions. On reading, decodeConfigText
 * parses the text and hands the value to applyConfigJson, which looks each key up with findField
 * and stores the member through setText or setInteger, stopping at the first failure. The two
 * setters check the JSON type themselves and use kindOf to word a refusal. On writing,
 * encodeConfigText builds the file text by hand with appendEscaped, while configToJson gives the
 * same keys as a JSON value.
 */
#include "config/config_json.h"

#include <array>
#include <cstdint>
#include <limits>

#include "config/json_in_order.h"
#include "util/utf8_decode.h"

namespace tomeliq {

namespace {

using Json = nlohmann::ordered_json;

enum class Field { dataDir, defaultExt, defaultTitle, fontFamily, fontSize };

struct FieldKey {
  std::string_view key;
  Field field;
};

// A new setting needs an entry here, a case in applyConfigJson and a line in both encodeConfigText
// and configToJson; the array size must grow with it.
constexpr std::array<FieldKey, 5> kFields{{
    {"dataDir", Field::dataDir},
    {"defaultExt", Field::defaultExt},
    {"defaultTitle", Field::defaultTitle},
    {"fontFamily", Field::fontFamily},
    {"fontSize", Field::fontSize},
}};

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `key` equals the ASCII field name `name` under Unicode simple case folding. Besides
// the ASCII letters only two code points fold onto one: U+017F (long s) onto s and U+212A
// (Kelvin sign) onto k.
bool equalIgnoringCase(std::string_view key, std::string_view name) {
  std::size_t i = 0;
  for (char want : name) {
    if (i >= key.size()) return false;
    const auto b = static_cast<unsigned char>(key[i]);
    if (b < 0x80) {
      if (asciiLower(key[i]) != asciiLower(want)) return false;
      ++i;
      continue;
    }
    // One letter of the name may take several bytes of the key, so i moves by the decoded length.
    // U+017F takes two: written in place of the "S" of "fontSize" it starts at 4, i goes on to 6,
    // and the key matches at its full 9 bytes.
    const Utf8Step step = decodeUtf8(key.substr(i));
    if (!step.valid) return false;
    const char folded = step.codePoint == 0x017F ? 's' : step.codePoint == 0x212A ? 'k' : '\0';
    if (folded == '\0' || folded != asciiLower(want)) return false;
    i += step.length;
  }
  // Bytes left over mean a longer key: "fontSizes" stops at i = 8 of 9 and is refused.
  return i == key.size();
}

// An exact match is tried before one that ignores case: "FONTSIZE" fails the first pass and finds
// fontSize in the second. The pointer leads into the static table, so it outlives the call; null
// means an unknown key.
const FieldKey* findField(std::string_view key) {
  for (const FieldKey& f : kFields) {
    if (f.key == key) return &f;
  }
  for (const FieldKey& f : kFields) {
    if (equalIgnoringCase(key, f.key)) return &f;
  }
  return nullptr;
}

// Floats are tested before is_number, which holds for them too. Null would fall through to "an
// object", so callers must sort it out first, as applyConfigJson does.
std::string kindOf(const Json& v) {
  if (v.is_string()) return "a string";
  if (v.is_boolean()) return "a boolean";
  if (v.is_number_float()) return "a number with a fraction or an exponent";
  if (v.is_number()) return "a number";
  if (v.is_array()) return "an array";
  return "an object";
}

Status setText(std::string& out, const FieldKey& f, const Json& v) {
  if (!v.is_string()) return fail(ErrorKind::invalidInput, "\"" + std::string(f.key) + "\" must be a string, not " + kindOf(v));
  out = v.get<std::string>();
  return {};
}

Status setInteger(std::int64_t& out, const FieldKey& f, const Json& v) {
  // is_number_integer holds for unsigned values too, so these are tested first; otherwise
  // 9223372036854775808, one past the signed maximum, would miss the range check. A float such as
  // 14.0 passes neither test and is refused.
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return fail(ErrorKind::invalidInput, "\"" + std::string(f.key) + "\" lies outside the signed 64-bit range");
    }
    out = static_cast<std::int64_t>(v.get<std::uint64_t>());
    return {};
  }
  if (v.is_number_integer()) {
    out = v.get<std::int64_t>();
    return {};
  }
  return fail(ErrorKind::invalidInput, "\"" + std::string(f.key) + "\" must be a whole number, not " + kindOf(v));
}

void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  while (!text.empty()) {
    const auto b = static_cast<unsigned char>(text[0]);
    if (b < 0x80) {
      switch (b) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default:
          // "<", ">" and "&" are escaped so the text is safe to embed in HTML as it stands.
          if (b < 0x20 || b == '<' || b == '>' || b == '&') {
            out.append("\\u00");
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0xF]);
          } else {
            out.push_back(static_cast<char>(b));
          }
      }
      text.remove_prefix(1);
      continue;
    }
    const Utf8Step step = decodeUtf8(text);
    if (!step.valid) {
      out.append("\\ufffd");
    } else if (step.codePoint == 0x2028) {
      out.append("\\u2028");
    } else if (step.codePoint == 0x2029) {
      out.append("\\u2029");
    } else {
      out.append(text.substr(0, step.length));
    }
    text.remove_prefix(step.length);
  }
  out.push_back('"');
}

}  // namespace

Status applyConfigJson(const Json& value, AppConfig& config) {
  if (value.is_null()) return {};
  if (!value.is_object()) {
    return fail(ErrorKind::invalidInput, "the settings must be a JSON object or null, not " + kindOf(value));
  }
  // Walking the members instead of looking keys up lets repeats take effect in turn: {"fontSize":
  // 12, "FontSize": 14} ends with 14, and a null written after a value leaves that value standing.
  for (const auto& [key, member] : value.items()) {
    const FieldKey* f = findField(key);
    if (f == nullptr || member.is_null()) continue;
    Status set;
    switch (f->field) {
      case Field::dataDir: set = setText(config.DataDir, *f, member); break;
      case Field::defaultExt: set = setText(config.DefaultExt, *f, member); break;
      case Field::defaultTitle: set = setText(config.DefaultTitle, *f, member); break;
      case Field::fontFamily: set = setText(config.FontFamily, *f, member); break;
      case Field::fontSize: set = setInteger(config.FontSize, *f, member); break;
    }
    if (!set) return set;
  }
  return {};
}

// start is this function's own copy, so when either step fails the partly applied settings vanish
// with it.
Result<AppConfig> decodeConfigText(std::string_view text, AppConfig start) {
  TRY(applyConfigJson(TRY(parseJsonInOrder(text)), start));
  return start;
}

std::string encodeConfigText(const AppConfig& config) {
  std::string out = "{\n  \"dataDir\": ";
  appendEscaped(out, config.DataDir);
  out.append(",\n  \"defaultExt\": ");
  appendEscaped(out, config.DefaultExt);
  out.append(",\n  \"defaultTitle\": ");
  appendEscaped(out, config.DefaultTitle);
  out.append(",\n  \"fontFamily\": ");
  appendEscaped(out, config.FontFamily);
  out.append(",\n  \"fontSize\": ");
  out.append(std::to_string(config.FontSize));
  out.append("\n}");
  return out;
}

Json configToJson(const AppConfig& config) {
  Json out = Json::object();
  out["dataDir"] = config.DataDir;
  out["defaultExt"] = config.DefaultExt;
  out["defaultTitle"] = config.DefaultTitle;
  out["fontFamily"] = config.FontFamily;
  out["fontSize"] = config.FontSize;
  return out;
}

}  // namespace tomeliq
