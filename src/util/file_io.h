#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/dir_names.h"
#include "util/error.h"

namespace tomeliq {

// The one translation of a system error number into the user's text:
// "<operation> <path>: <system reason>", e.g. "open /a/2026/1220.txt: Permission denied".
[[nodiscard]] Error fileError(std::string_view operation, std::string_view path, int errnum);
// The same for a call on two paths: "rename <from> <to>: <system reason>".
[[nodiscard]] Error fileError(std::string_view operation, std::string_view from, std::string_view to,
                              int errnum);
// The kind a system error number means, as fileError sets it: missing (ENOENT, ENOTDIR), name
// taken (EEXIST), refused (EACCES, EPERM, EROFS), else I/O. The one place errno becomes a kind.
[[nodiscard]] ErrorKind errnoKind(int errnum);

// The whole content of the file at `path`, as bytes. On failure returns the file system's error.
[[nodiscard]] Result<std::string> readFile(const std::string& path);
// The same into `content`, whose storage is reused: a caller reading large files again and
// again keeps one buffer.
[[nodiscard]] Status readFileInto(const std::string& path, std::string& content);

// Reads the file at `path` from its start in pieces of at most 64 KiB, handing each to `take`,
// until the end or until `take` returns false: a look at a large file that never holds it whole.
// `sized`, when given, first learns the length of the file opened. On failure returns the file
// system's error.
[[nodiscard]] Status readFileInPieces(const std::string& path, const std::function<bool(std::string_view)>& take,
                                      const std::function<void(std::uint64_t)>& sized = {});

// Replaces the file at `path` with `bytes`, atomically and durably: the bytes go to a new
// file beside it whose name begins with ".", which is flushed to disk and renamed over
// `path`; then the folder is flushed. An existing file keeps its permission bits; a new one
// gets 0644 (less the umask). A symbolic link stays: its target is replaced, beside itself.
// A file with several hard links keeps them: it is rewritten in place behind a flushed copy
// of its old bytes (see sweepLeftovers). A file this process may not write, or one without
// any write permission, is refused as the system refuses it ("open <path>: Permission
// denied"). On failure the old content is intact, no temporary file stays behind and the
// file system's error is returned, naming the file or folder that was refused (a folder that
// takes no new file: "create a file in <folder>: <reason>").
[[nodiscard]] Status writeFileAtomic(const std::string& path, std::string_view bytes);

// What a replace asks once its new bytes are written and, where the system allows, on their way
// to the disk, before they take the file's place: true lets them, false leaves the file as it
// was. Work done here overlaps the wait for the disk.
using BeforeReplace = std::function<Result<bool>()>;
// writeFileAtomic, asking `beforeReplace` before the rename (for a file with several hard links,
// before anything is written). Its false, or its error, leaves the old content intact and no
// temporary file behind, and is returned.
[[nodiscard]] Result<bool> writeFileAtomicIf(const std::string& path, std::string_view bytes,
                                             const BeforeReplace& beforeReplace);

// The refusal writeFileAtomic gives for the existing file at `path`, for a change that
// does not write it (a move): nothing when the file may be written.
[[nodiscard]] Status requireWritable(const std::string& path);
// The same, and also the folder's refusal of the new file a replace puts beside it
// ("create a file in <folder>: <reason>"): nothing when writeFileAtomic could replace the file.
[[nodiscard]] Status requireReplaceable(const std::string& path);

// Clears what killed writes left in `folder`: removes the temporary files whose writing
// process is gone, and finishes their in-place rewrites (the new bytes when whole, else the
// old ones back). A running writer's files are left alone. Gives the first failure, if any.
[[nodiscard]] Status sweepLeftovers(const std::string& folder);

// Whether a new file can be made in `folder`, found by making one (hidden, removed at once).
// On failure returns the file system's error.
[[nodiscard]] Status requireNewFilesIn(const std::string& folder);

// Whether the file system of `folder` takes `name` as a file name for its length (NAME_MAX
// bytes as pathconf tells it, 255 UTF-16 units on Windows).
[[nodiscard]] bool fileNameFits(const std::string& folder, std::string_view name);

// Removes the folder at `path` if it is empty; anything else leaves it.
void removeEmptyFolder(const std::string& path);

// What a no-replace placement did.
enum class Placement {
  placed,     // the file now stands at the target name
  nameTaken,  // another file already holds the target name; nothing was changed
};

// Puts a new file holding `bytes` at `path`, durably, only if no file holds that name
// (on a case-insensitive file system, a name differing only in letter case counts). Never
// truncates or replaces. Other failures return the file system's error and leave nothing.
[[nodiscard]] Result<Placement> createFileExclusive(const std::string& path, std::string_view bytes);

// Moves `from` to `to` unless a file holds `to`; both folders are flushed afterwards.
// Other failures return the file system's error; `from` then stays where it was.
[[nodiscard]] Result<Placement> moveNoReplace(const std::string& from, const std::string& to);

// Removes the file at `path` and flushes its folder; a file that is not there is an error.
[[nodiscard]] Status removeFile(const std::string& path);

// Creates `path` and every missing folder above it, permissions 0755 (less the umask).
// An existing folder is success; folders made before a failure stay.
[[nodiscard]] Status makeDirs(const std::string& path);

struct DirEntry {
  std::string name;
  bool isDir = false;  // a folder, or a symbolic link to one
};

// The entries of the folder `path` (without "." and ".."), sorted by name byte by byte.
// Gives nothing when `path` or a folder above it does not exist; any other failure
// (permission, a file standing where the folder should be) is the file system's error.
[[nodiscard]] Result<std::optional<std::vector<DirEntry>>> listDir(const std::string& path);
// The same entries with their names in one buffer, for a scan that keeps few of them.
[[nodiscard]] Result<std::optional<DirNames>> listDirNames(const std::string& path);

}  // namespace tomeliq
