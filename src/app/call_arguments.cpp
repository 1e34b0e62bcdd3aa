#include "app/call_arguments.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "config/json_in_order.h"
#include "util/page_memory.h"
#include "util/utf8_decode.h"

namespace tomeliq {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kLongString = 64 * 1024;

// The reader keeps the text in blocks of this size: large enough that each comes from the
// system and goes back to it when freed (see page_memory.h), so that freeing them while the
// values grow lowers what the process holds.
constexpr size_t kBlockBytes = 1u << 20;

// Frees the bytes of `text`: assigning an empty string would keep its storage.
int hexValue(unsigned c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// The inside of a string literal, read in pieces of any size as the JSON library reads it:
// the same value, and refused wherever the library refuses it (a control character, an
// unknown escape, a lone surrogate, bytes that are not UTF-8).
class LiteralDecoder {
 public:
  struct Step {
    size_t used = 0;      // the bytes read, the closing quote not among them
    bool closed = false;  // the closing quote came
  };

  // Reads `raw` up to the closing quote; appends the value's bytes to `out` when given.
  Step read(std::string_view raw, std::string* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    const size_t n = raw.size();
    size_t i = 0;
    while (i < n && valid_) {
      if (escape_ != Escape::none || owed_ > 0) {
        const unsigned b = p[i++];
        if (owed_ > 0) {
          continuation(b, out);
        } else {
          escaped(b, out);
        }
        continue;
      }
      const size_t run = i;
      while (i < n) {
        const unsigned b = p[i];
        if (b >= 0x20 && b < 0x80 && b != '"' && b != '\\') {
          ++i;
        } else if (n - i >= 3 && isPlainThreeByte(p + i)) {
          i += 3;
        } else {
          break;
        }
      }
      if (out != nullptr) out->append(raw.substr(run, i - run));
      if (i == n) break;
      const unsigned b = p[i];
      if (b == '"') return {i, true};
      ++i;
      if (b == '\\') {
        escape_ = Escape::backslash;
      } else if (b < 0x20) {
        valid_ = false;
      } else {
        lead(b, out);
      }
    }
    return {i, false};
  }

  [[nodiscard]] bool valid() const { return valid_; }

 private:
  enum class Escape { none, backslash, hex, lowBackslash, lowU, lowHex };

  static void put(std::string* out, char c) {
    if (out != nullptr) out->push_back(c);
  }

  // The first byte of a sequence of two to four, and the range its next byte must fall in.
  void lead(unsigned b, std::string* out) {
    low_ = 0x80;
    high_ = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      owed_ = 1;
    } else if (b == 0xE0) {
      owed_ = 2;
      low_ = 0xA0;  // not overlong
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
      owed_ = 2;
    } else if (b == 0xED) {
      owed_ = 2;
      high_ = 0x9F;  // no surrogate
    } else if (b == 0xF0) {
      owed_ = 3;
      low_ = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
      owed_ = 3;
    } else if (b == 0xF4) {
      owed_ = 3;
      high_ = 0x8F;  // nothing past U+10FFFF
    } else {
      valid_ = false;
      return;
    }
    put(out, static_cast<char>(b));
  }

  void continuation(unsigned b, std::string* out) {
    if (b < low_ || b > high_) {
      valid_ = false;
      return;
    }
    --owed_;
    low_ = 0x80;
    high_ = 0xBF;
    put(out, static_cast<char>(b));
  }

  void escaped(unsigned b, std::string* out) {
    switch (escape_) {
      case Escape::none: return;
      case Escape::backslash: {
        char c = 0;
        switch (b) {
          case '"': c = '"'; break;
          case '\\': c = '\\'; break;
          case '/': c = '/'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'u': startUnit(Escape::hex); return;
          default: valid_ = false; return;
        }
        put(out, c);
        escape_ = Escape::none;
        return;
      }
      case Escape::lowBackslash:
        if (b == '\\') {
          escape_ = Escape::lowU;
        } else {
          valid_ = false;
        }
        return;
      case Escape::lowU:
        if (b == 'u') {
          startUnit(Escape::lowHex);
        } else {
          valid_ = false;
        }
        return;
      case Escape::hex:
      case Escape::lowHex: hexDigit(b, out); return;
    }
  }

  void startUnit(Escape which) {
    escape_ = which;
    hexLeft_ = 4;
    unit_ = 0;
  }

  void hexDigit(unsigned b, std::string* out) {
    const int d = hexValue(b);
    if (d < 0) {
      valid_ = false;
      return;
    }
    unit_ = unit_ * 16 + static_cast<char32_t>(d);
    if (--hexLeft_ > 0) return;
    const bool lowHalf = unit_ >= 0xDC00 && unit_ <= 0xDFFF;
    if (escape_ == Escape::lowHex) {
      if (!lowHalf) {
        valid_ = false;
        return;
      }
      if (out != nullptr) appendUtf8(*out, 0x10000 + ((highHalf_ - 0xD800) << 10) + (unit_ - 0xDC00));
      escape_ = Escape::none;
      return;
    }
    if (lowHalf) {
      valid_ = false;
    } else if (unit_ >= 0xD800 && unit_ <= 0xDBFF) {
      highHalf_ = unit_;
      escape_ = Escape::lowBackslash;
    } else {
      if (out != nullptr) appendUtf8(*out, unit_);
      escape_ = Escape::none;
    }
  }

  Escape escape_ = Escape::none;
  int hexLeft_ = 0;
  char32_t unit_ = 0;
  char32_t highHalf_ = 0;
  int owed_ = 0;  // continuation bytes still to come, each within [low_, high_]
  unsigned low_ = 0x80;
  unsigned high_ = 0xBF;
  bool valid_ = true;
};

// A long string directly in the top-level array: its place there, and where its literal's
// inside lies in the text.
struct LongString {
  size_t index;
  size_t begin;
  size_t end;
};

// Looks through the text as it arrives: the long strings directly in the array are noted and
// stand as "" in a short copy of the rest, which the library parses. Anything this does not
// expect leaves the whole text to the library.
struct Scan {
  size_t longString = kLongString;
  std::string shortText;
  std::vector<LongString> longStrings;
  bool plain = true;
  int depth = 0;
  size_t index = 0;  // the element of the top-level array being read
  size_t offset = 0;  // of the next byte taken
  bool inString = false;
  bool stringAtTop = false;
  bool stringIsLong = false;
  size_t stringBegin = 0;  // of the literal's inside
  size_t shortMark = 0;    // where its literal begins in the short text
  LiteralDecoder literal;

  void take(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && plain) {
      if (inString) {
        const LiteralDecoder::Step step = literal.read(bytes.substr(i), nullptr);
        if (!literal.valid()) {
          plain = false;
          break;
        }
        if (!stringIsLong) {
          shortText.append(bytes.substr(i, step.used));
          if (stringAtTop && offset + i + step.used - stringBegin >= longString) {
            stringIsLong = true;
            shortText.resize(shortMark);
            shortText.append("\"\"");
          }
        }
        i += step.used;
        if (!step.closed) break;
        if (stringIsLong) {
          longStrings.push_back({index, stringBegin, offset + i});
        } else {
          shortText.push_back('"');
        }
        inString = false;
        ++i;
        continue;
      }
      const size_t run = i;
      for (; i < bytes.size() && bytes[i] != '"'; ++i) {
        const char c = bytes[i];
        if (c == '[' || c == '{') {
          ++depth;
        } else if (c == ']' || c == '}') {
          --depth;
        } else if (c == ',' && depth == 1) {
          ++index;
        }
      }
      shortText.append(bytes.substr(run, i - run));
      if (i == bytes.size()) break;
      inString = true;
      stringAtTop = depth == 1;
      stringIsLong = false;
      shortMark = shortText.size();
      stringBegin = offset + i + 1;
      literal = LiteralDecoder();
      shortText.push_back('"');
      ++i;
    }
    offset += bytes.size();
    if (!plain) releaseText(shortText);
  }
};

// The value of the text made of `segments` in order, once `scan` has looked through all of
// it. `letGo(i)` is called once segment i is no longer needed; the views' sizes are still
// read after it, never their bytes. `whole` gives the text joined, for the library alone.
Result<Json> parseScanned(Scan& scan, std::span<const std::string_view> segments,
                          const std::function<void(size_t)>& letGo, const std::function<std::string_view()>& whole) {
  if (!scan.plain || scan.inString || scan.longStrings.empty()) return parseJsonInOrder(whole());
  Result<Json> parsed = parseJsonInOrder(scan.shortText);
  if (!parsed || !parsed->is_array()) return parseJsonInOrder(whole());  // the error as the whole text gives it
  std::vector<Json*> slots;
  for (const LongString& s : scan.longStrings) {
    Json& slot = s.index < parsed->size() ? (*parsed)[s.index] : *parsed;
    if (!slot.is_string() || !slot.get_ref<const std::string&>().empty()) return parseJsonInOrder(whole());
    slots.push_back(&slot);
  }
  releaseText(scan.shortText);

  // Each segment is let go once the decoding has passed it.
  size_t segment = 0;
  size_t segmentBegin = 0;
  auto passTo = [&](size_t at) {
    while (segment < segments.size() && segmentBegin + segments[segment].size() <= at) {
      segmentBegin += segments[segment].size();
      letGo(segment++);
    }
  };
  for (size_t k = 0; k < scan.longStrings.size(); ++k) {
    const LongString& s = scan.longStrings[k];
    std::string value;
    value.reserve(s.end - s.begin);
    LiteralDecoder literal;
    for (size_t at = s.begin; at < s.end;) {
      passTo(at);
      const std::string_view in = segments[segment];
      const size_t from = at - segmentBegin;
      const size_t length = std::min(s.end - at, in.size() - from);
      (void)literal.read(in.substr(from, length), &value);
      at += length;
    }
    slots[k]->get_ref<std::string&>() = std::move(value);
  }
  passTo(SIZE_MAX);
  return parsed;
}

}  // namespace

struct CallArgumentsReader::State {
  Scan scan;
  std::vector<std::string> blocks;
};

CallArgumentsReader::CallArgumentsReader() : CallArgumentsReader(kLongString) {}

CallArgumentsReader::CallArgumentsReader(size_t longString) : state_(std::make_unique<State>()) {
  state_->scan.longString = longString;
}

CallArgumentsReader::~CallArgumentsReader() = default;
CallArgumentsReader::CallArgumentsReader(CallArgumentsReader&&) noexcept = default;
CallArgumentsReader& CallArgumentsReader::operator=(CallArgumentsReader&&) noexcept = default;

void CallArgumentsReader::take(std::string_view bytes) {
  State& s = *state_;
  s.scan.take(bytes);
  while (!bytes.empty()) {
    if (s.blocks.empty() || s.blocks.back().size() >= kBlockBytes) {
      s.blocks.emplace_back();
      // The first grows with the text, so that a small call holds no more than it sent.
      if (s.blocks.size() > 1) s.blocks.back().reserve(kBlockBytes);
    }
    std::string& block = s.blocks.back();
    const size_t room = std::min(kBlockBytes - block.size(), bytes.size());
    block.append(bytes.substr(0, room));
    bytes.remove_prefix(room);
  }
}

size_t CallArgumentsReader::size() const { return state_->scan.offset; }

Result<Json> CallArgumentsReader::finish() {
  std::unique_ptr<State> taken = std::exchange(state_, std::make_unique<State>());
  state_->scan.longString = taken->scan.longString;
  std::vector<std::string>& blocks = taken->blocks;
  const std::vector<std::string_view> segments(blocks.begin(), blocks.end());
  std::string joined;
  auto whole = [&]() -> std::string_view {
    if (blocks.size() == 1) return blocks.front();
    joined.reserve(taken->scan.offset);
    for (std::string& block : blocks) {
      joined.append(block);
      releaseText(block);
    }
    return joined;
  };
  return parseScanned(taken->scan, segments, [&](size_t i) { releaseText(blocks[i]); }, whole);
}

Result<Json> parseCallArguments(std::string_view text, size_t longString) {
  Scan scan;
  scan.longString = longString;
  scan.take(text);
  const std::string_view segments[] = {text};
  return parseScanned(scan, segments, [](size_t) {}, [&] { return text; });
}

Result<Json> parseCallArguments(std::string_view text) { return parseCallArguments(text, kLongString); }

}  // namespace tomeliq
