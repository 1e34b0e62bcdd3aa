#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "util/error.h"

namespace tomeliq {

// A call's argument text parsed as parseJsonInOrder parses it (the same value, or the same
// error), except that a long string directly in the top-level array is decoded straight into
// its value. The JSON library keeps two growing copies of a string while it reads one, so a
// report's text of tens of MiB would be held four times over; here it is held twice (the text
// and the value) at most.
[[nodiscard]] Result<nlohmann::ordered_json> parseCallArguments(std::string_view text);

// The same, with the length from which a string counts as long given (for tests).
[[nodiscard]] Result<nlohmann::ordered_json> parseCallArguments(std::string_view text, size_t longString);

// The same for a text that arrives in pieces: each is looked through as it is taken, and the
// text is kept in blocks that are freed one by one while its long strings are decoded, so that
// the text and the values decoded from it are never both held whole.
class CallArgumentsReader {
 public:
  CallArgumentsReader();
  explicit CallArgumentsReader(size_t longString);
  ~CallArgumentsReader();
  CallArgumentsReader(CallArgumentsReader&&) noexcept;
  CallArgumentsReader& operator=(CallArgumentsReader&&) noexcept;

  // Takes the next bytes of the text.
  void take(std::string_view bytes);
  // The bytes taken so far.
  [[nodiscard]] size_t size() const;

  // The value, or the error, of all the bytes taken; the reader is left empty.
  [[nodiscard]] Result<nlohmann::ordered_json> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tomeliq
