#pragma once

#include <expected>
#include <string>
#include <utility>

namespace tomeliq {

// An error is a value whose message is exactly the text the user reads.
struct Error {
  std::string message;
};

template <class T>
using Result = std::expected<T, Error>;

// The result of an operation that gives nothing back.
using Status = std::expected<void, Error>;

[[nodiscard]] inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error{std::move(message)});
}

}  // namespace tomeliq
