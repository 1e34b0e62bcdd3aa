// libFuzzer harness for the request reader: any bytes, in pieces of any size, read as the
// requests of one connection. Built and run by scripts/fuzz-request-reader.sh.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/web/request_reader.h"

namespace {

constexpr uint64_t kLimit = 1u << 16;

bool isRefusal(int status) {
  return status == 400 || status == 413 || status == 431 || status == 501 || status == 505;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte sets the size of the pieces the rest arrives in.
  const size_t step = 1 + data[0] % 64;
  std::string_view wire(reinterpret_cast<const char*>(data) + 1, size - 1);
  tomeliq::RequestReader reader(kLimit);
  bool inBody = false;
  std::string body;
  size_t at = 0;
  // Each round takes bytes or ends: bounded by the input's length.
  for (size_t rounds = 0; rounds <= 2 * wire.size() + 2; ++rounds) {
    std::string_view piece = wire.substr(at, step);
    tomeliq::RequestReader::Step got = inBody ? reader.readBody(piece, body) : reader.readHead(piece);
    check(got.consumed <= piece.size());
    at += got.consumed;
    if (got.state == tomeliq::RequestReader::State::refused) {
      check(isRefusal(got.status));
      return 0;
    }
    if (got.state == tomeliq::RequestReader::State::done) {
      if (!inBody) {
        const tomeliq::HttpRequest& request = reader.request();
        check(request.minorVersion == 0 || request.minorVersion == 1);
        check(request.path == "*" || request.path.starts_with('/'));
        check(request.framing != tomeliq::BodyFraming::length || request.contentLength > 0);
        // The server refuses a declared body over its limit before reading it.
        if (request.framing == tomeliq::BodyFraming::length && request.contentLength > kLimit) return 0;
        body.clear();
      } else {
        check(body.size() <= kLimit);
        if (!reader.request().keepAlive) return 0;
      }
      inBody = !inBody;
      continue;
    }
    if (piece.empty() || at >= wire.size()) return 0;
  }
  std::abort();  // a round that took nothing and ended nothing: the reader is stuck
}
