/*
 * Picks a Content-Type by matching the last segment of a path against a table of extensions, in
 * table order, with a generic binary type when none fits.
 */
#include "shell/media_type.h"

#include <array>
#include <utility>

namespace tomeliq {
namespace {

// Lowers ASCII capitals in text but not in suffix, so the table's extensions must be written in
// lower case.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kByExtension{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain; charset=utf-8"},
}};

}  // namespace

std::string_view mediaTypeForPath(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const auto& [extension, mediaType] : kByExtension) {
    // A name that is nothing but an extension does not count: "/assets/.js" gets the fallback,
    // "/assets/a.JS" the JavaScript type.
    if (name.size() > extension.size() && endsWithIgnoringCase(name, extension)) return mediaType;
  }
  return "application/octet-stream";
}

}  // namespace tomeliq
