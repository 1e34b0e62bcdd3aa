#include "shell/web/chunked_body.h"

#include <algorithm>

#include "shell/web/http_request.h"

namespace tomeliq {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ChunkedDecoder::Step ChunkedDecoder::refuse(size_t consumed, int status) {
  phase_ = Phase::done;
  return {State::refused, consumed, status};
}

ChunkedDecoder::Step ChunkedDecoder::feed(std::string_view input, std::string& body) {
  size_t i = 0;
  while (i < input.size()) {
    const char c = input[i];
    switch (phase_) {
      case Phase::size: {
        const int digit = hexValue(c);
        if (digit >= 0 && !spaceAfterSize_) {
          // 16 hex digits hold any 64-bit size; leading zeros past that are still refused.
          if (++sizeDigits_ > 16) return refuse(i, 400);
          chunkLeft_ = chunkLeft_ * 16 + static_cast<uint64_t>(digit);
        } else if (sizeDigits_ > 0 && (c == ' ' || c == '\t')) {
          spaceAfterSize_ = true;  // spaces may stand before an extension's ';'
        } else if (sizeDigits_ > 0 && c == ';') {
          phase_ = Phase::extension;
        } else if (sizeDigits_ > 0 && c == '\r' && !spaceAfterSize_) {
          phase_ = Phase::sizeEnd;
        } else {
          return refuse(i, 400);
        }
        if (++lineBytes_ > kMaxChunkLine) return refuse(i, 400);
        ++i;
        break;
      }
      case Phase::extension:
        // Extensions are read past, not understood; controls other than tab end the line.
        if (c == '\r') {
          phase_ = Phase::sizeEnd;
        } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
          return refuse(i, 400);
        }
        if (++lineBytes_ > kMaxChunkLine) return refuse(i, 400);
        ++i;
        break;
      case Phase::sizeEnd:
        if (c != '\n') return refuse(i, 400);
        ++i;
        // A size over what is left of the limit is refused before its data is read.
        if (chunkLeft_ > limit_ - total_) return refuse(i, 413);
        sizeDigits_ = 0;
        lineBytes_ = 0;
        spaceAfterSize_ = false;
        phase_ = chunkLeft_ == 0 ? Phase::trailerStart : Phase::data;
        break;
      case Phase::data: {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunkLeft_, input.size() - i));
        body.append(input.substr(i, n));
        i += n;
        chunkLeft_ -= n;
        total_ += n;
        if (chunkLeft_ == 0) phase_ = Phase::dataCr;
        break;
      }
      case Phase::dataCr:
        if (c != '\r') return refuse(i, 400);
        ++i;
        phase_ = Phase::dataLf;
        break;
      case Phase::dataLf:
        if (c != '\n') return refuse(i, 400);
        ++i;
        phase_ = Phase::size;
        break;
      case Phase::trailerStart:
        if (c == '\r') {
          phase_ = Phase::finalLf;
        } else {
          phase_ = Phase::trailer;
          lineBytes_ = 0;
          trailerNameDone_ = false;
          continue;  // the byte is the trailer line's first
        }
        ++i;
        break;
      case Phase::trailer:
        // Each trailer line is a field: a name, then its colon. A line that is not one (a request
        // line where the trailers' blank line was left out) ends the body malformed.
        if (!trailerNameDone_) {
          if (c == ':' && lineBytes_ > 0) {
            trailerNameDone_ = true;
          } else if (!isTokenChar(c)) {
            return refuse(i, 400);
          }
          ++lineBytes_;
        } else if (c == '\r') {
          phase_ = Phase::trailerEnd;
        } else if (c == '\n' || (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
          return refuse(i, 400);
        }
        if (++trailerBytes_ > kMaxTrailerBytes) return refuse(i, 400);
        ++i;
        break;
      case Phase::trailerEnd:
        if (c != '\n') return refuse(i, 400);
        ++i;
        phase_ = Phase::trailerStart;
        break;
      case Phase::finalLf:
        if (c != '\n') return refuse(i, 400);
        phase_ = Phase::done;
        return {State::done, i + 1, 0};
      case Phase::done:
        return {State::done, i, 0};
    }
  }
  return {phase_ == Phase::done ? State::done : State::more, i, 0};
}

}  // namespace tomeliq
