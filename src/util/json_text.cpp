/*
 * Checks, repairs and escapes text for JSON. The functions that walk UTF-8 here take cheap steps
 * through ASCII and plain three-byte characters and hand other sequences to decodeUtf8, whose step
 * says whether the bytes are valid and how far to move. toValidUtf8 runs the check first, so only
 * text that fails it is rebuilt piece by piece. appendJsonStringPart keeps no state between calls:
 * the offset it returns is the `from` of the next one.
 */
#include "util/json_text.h"

#include <cstdint>
#include <cstring>

#include "util/utf8_decode.h"

namespace tomeliq {

bool isValidUtf8(std::string_view bytes) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    // Runs of ASCII go eight bytes at a time.
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      // The mask picks the top bit of each of the eight bytes; one set bit means a byte of 0x80 or
      // more is among them.
      if ((word & 0x8080808080808080ULL) != 0) break;
      i += 8;
    }
    while (i < size && p[i] < 0x80) ++i;
    // Japanese text is nearly all three-byte characters: a run of them goes without a look
    // for ASCII in between.
    while (i + 3 <= size && isPlainThreeByte(p + i)) i += 3;
    // Either the text is used up or ASCII follows the three-byte run; both go back to the outer
    // loop, so decodeUtf8 sees only bytes from 0x80 up.
    if (i >= size || p[i] < 0x80) continue;
    const Utf8Step step = decodeUtf8(bytes.substr(i));
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

std::string toValidUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  while (!bytes.empty()) {
    const Utf8Step step = decodeUtf8(bytes);
    if (step.valid) {
      out.append(bytes.substr(0, step.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    // An invalid step moves on by its own length too; the loop relies on that length not being
    // zero.
    bytes.remove_prefix(step.length);
  }
  return out;
}

std::size_t appendJsonStringPart(std::string& out, std::string_view text, std::size_t from, std::size_t budget) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::size_t start = out.size();
  std::size_t run = from;  // start of the bytes not yet copied
  std::size_t i = from;
  while (i < size) {
    const std::size_t written = out.size() - start + (i - run);
    if (written >= budget) break;
    // Each plain byte costs one byte of output, so the budget bounds the scan ahead.
    const std::size_t stop = budget - written >= size - i ? size : i + (budget - written);
    while (i < stop) {
      const unsigned b = bytes[i];
      if (b >= 0x20 && b != '"' && b != '\\' && b < 0x80) {
        ++i;
        continue;
      }
      if (b < 0x80) break;
      if (size - i >= 3 && isPlainThreeByte(bytes + i)) {
        i += 3;
        continue;
      }
      const Utf8Step step = decodeUtf8(text.substr(i));
      if (!step.valid) break;
      i += step.length;
    }
    // Nothing to escape before stop. The outer loop counts the pending run again and ends on the
    // budget or the end of the text; the run is copied after it.
    if (i >= stop) continue;
    const unsigned b = bytes[i];
    out.append(text.substr(run, i - run));
    switch (b) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (b < 0x20) {
          const char escape[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
          out.append(escape, sizeof escape);
        } else {
          out.append("\xEF\xBF\xBD");
        }
    }
    // Escaped or replaced, exactly one input byte is used up, and the next run starts behind it.
    run = ++i;
  }
  out.append(text.substr(run, i - run));
  return i;
}

std::string dumpJson(const nlohmann::ordered_json& value) {
  // Indent -1 gives the compact form, and false leaves non-ASCII characters unescaped.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string dumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tomeliq
