#pragma once

#include <cstddef>
#include <string_view>

namespace tomeliq {

// Where a request's head ends in the bytes read so far from a connection.
struct HeadScan {
  size_t skip = 0;    // empty lines before the request line, which a client may send between requests
  size_t length = 0;  // the head after them, through its blank line; 0 while it is incomplete
  size_t scanned = 0;  // pass this back as `from` once more bytes have arrived
};

// Scans `bytes` (the unread bytes of a connection) for the blank line that ends a head (CRLF
// or a bare LF, which the parser then refuses),
// resuming at `from`, so a head that arrives a byte at a time is not scanned again each time.
[[nodiscard]] HeadScan scanHead(std::string_view bytes, size_t from = 0);

}  // namespace tomeliq
