#pragma once

#include <string_view>

namespace tomeliq {

// One file of the built page, compiled into the binary.
struct EmbeddedFile {
  std::string_view path;       // request path, e.g. "/index.html" or "/assets/index-1a2b.js"
  std::string_view mediaType;  // e.g. "text/html; charset=utf-8"
  std::string_view bytes;
};

// The file served at `path`: "/" gives index.html; nullptr when there is none.
[[nodiscard]] const EmbeddedFile* findEmbeddedFile(std::string_view path);

}  // namespace tomeliq
