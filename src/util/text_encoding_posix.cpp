#include <iconv.h>

#include <cerrno>

#include "util/text_encoding.h"

namespace tomeliq {

namespace {

// Converts all of `in` with a fresh descriptor; false at the first sequence that does not
// convert, with `stoppedAt` its offset in `in`.
bool convert(const char* to, const char* from, std::string_view in, std::string& out, std::size_t& stoppedAt) {
  const iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    stoppedAt = 0;
    return false;
  }
  out.clear();
  out.resize(in.size() * 2 + 16);
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  std::size_t done = 0;
  bool ok = true;
  for (;;) {
    char* outPtr = out.data() + done;
    std::size_t outLeft = out.size() - done;
    const std::size_t rc = inLeft == 0 ? ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                       : ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    done = static_cast<std::size_t>(outPtr - out.data());
    if (rc != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    ok = false;  // EILSEQ: no such sequence or character; EINVAL: cut off at the end
    stoppedAt = in.size() - inLeft;
    break;
  }
  ::iconv_close(cd);
  out.resize(done);
  return ok;
}

}  // namespace

std::optional<std::string> cp932ToUtf8(std::string_view bytes) {
  std::string out;
  std::size_t stopped = 0;
  if (!convert("UTF-8", "CP932", bytes, out, stopped)) return std::nullopt;
  return out;
}

std::optional<std::string> utf8ToCp932(std::string_view text, std::size_t& badOffset) {
  std::string out;
  if (!convert("CP932", "UTF-8", text, out, badOffset)) return std::nullopt;
  return out;
}

}  // namespace tomeliq
