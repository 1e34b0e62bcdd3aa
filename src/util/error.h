#pragma once

#include <expected>
#include <string>
#include <utility>

namespace tomeliq {

// What failed, for a caller that acts on it; the message says it to the user.
enum class ErrorKind {
  other,         // nothing a caller needs to tell apart
  notFound,      // the file, folder, report or version named does not exist
  nameTaken,     // another file already holds the name
  conflict,      // the file changed since it was read
  readOnly,      // the file or folder may not be written, or may not be opened at all
  invalidInput,  // what was given is malformed, out of range or cannot be stored as it is
  busy,          // another program holds the file or its lock: a later try may pass
  corrupt,       // the file is damaged, or is not the kind of file it should be
  io,            // the system failed at the call for another reason
};

// An error is a value whose message is exactly the text the user reads, with the kind of
// failure set where it is made.
struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::other;

  [[nodiscard]] bool is(ErrorKind k) const { return kind == k; }
};

template <class T>
using Result = std::expected<T, Error>;

// The result of an operation that gives nothing back.
using Status = std::expected<void, Error>;

[[nodiscard]] inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error{std::move(message)});
}

[[nodiscard]] inline std::unexpected<Error> fail(ErrorKind kind, std::string message) {
  return std::unexpected(Error{std::move(message), kind});
}

}  // namespace tomeliq

// The early return of a Result or Status: `std::string text = TRY(readFile(path));` gives the
// value, or returns the error from the enclosing function; `TRY(makeDirs(dir));` for a Status.
// A GNU statement expression, which GCC and Clang (mingw-w64 included) both take.
#define TRY(...)                                                                \
  __extension__({                                                               \
    auto&& tryResult_ = (__VA_ARGS__);                                          \
    if (!tryResult_) return std::unexpected(std::move(tryResult_).error());     \
    *std::move(tryResult_);                                                     \
  })
