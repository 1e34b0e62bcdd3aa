#pragma once

#include <string>
#include <string_view>

namespace tomeliq {

// The platform's separator: '/' here, '\\' on Windows.
[[nodiscard]] char pathSeparator() noexcept;

// `path` normalised lexically: no doubled separators, no "." elements, ".." folded into its
// parent (kept at the start of a relative path, dropped after the root), no trailing
// separator. The empty path gives ".".
[[nodiscard]] std::string cleanPath(std::string_view path);

// The elements joined with the platform's separator and cleaned; empty elements are left
// out, and all of them empty gives the empty text. Every path join of the backend goes
// through here.
[[nodiscard]] std::string joinPath(std::string_view a, std::string_view b);
[[nodiscard]] std::string joinPath(std::string_view a, std::string_view b, std::string_view c);

// `name` inside `cleanDir`, a path that cleanPath gave: the same text as joinPath(cleanDir,
// name), without cleaning the folder's part again. A scan builds one such path per file.
[[nodiscard]] std::string childPath(std::string_view cleanDir, std::string_view name);
// Whether childPath(cleanDir, name) is cleanDir, one separator and name, byte for byte: an
// ordinary folder and a name that is one plain element.
[[nodiscard]] bool joinsPlainly(std::string_view cleanDir, std::string_view name) noexcept;

// Whether `path` names the same place from any working folder: it starts at the root ("/"),
// and on Windows at a drive's root ("C:\\") or a share ("\\\\server\\share").
[[nodiscard]] bool isAbsolutePath(std::string_view path) noexcept;

// The last element of `path` (what follows the last separator) and the folder that holds it
// ("." when there is no separator).
[[nodiscard]] std::string_view baseName(std::string_view path) noexcept;
[[nodiscard]] std::string parentDir(std::string_view path);

}  // namespace tomeliq
