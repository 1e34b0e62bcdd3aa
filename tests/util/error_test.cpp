/*
 * Runs a short chain of fallible calls and checks that TRY either unwraps a value or returns the
 * error at once, message and kind intact. Each step logs its name in a shared list, which shows
 * how far the chain got.
 */
#include "util/error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tomeliq {
namespace {

Status step(std::vector<std::string>& done, const std::string& name, bool ok) {
  // Logged before the outcome is decided, so a failing step is in the list too: a failure at
  // "first" leaves {"first"}, not an empty list.
  done.push_back(name);
  if (!ok) return fail(ErrorKind::io, name + " failed");
  return {};
}

Result<std::unique_ptr<int>> made(bool ok) {
  if (!ok) return fail(ErrorKind::notFound, "none");
  return std::make_unique<int>(41);
}

// Two steps and a value, each able to fail: TRY hands on the first error and runs nothing after it.
Result<int> walk(std::vector<std::string>& done, bool first, bool value, bool last) {
  TRY(step(done, "first", first));
  // A unique_ptr cannot be copied, so this line compiles only because the value is moved out of
  // the Result.
  std::unique_ptr<int> got = TRY(made(value));
  TRY(step(done, "last", last));
  return *got + 1;
}

TEST(Try, GivesTheValueOrReturnsTheFirstErrorWithItsKind) {
  const struct {
    bool first, value, last;
    std::vector<std::string> done;
    std::string error;  // empty: the walk gives 42
    ErrorKind kind;
  } rows[] = {
      {true, true, true, {"first", "last"}, "", ErrorKind::other},
      {false, true, true, {"first"}, "first failed", ErrorKind::io},
      {true, false, true, {"first"}, "none", ErrorKind::notFound},
      {true, true, false, {"first", "last"}, "last failed", ErrorKind::io},
  };
  for (const auto& row : rows) {
    std::vector<std::string> done;
    const Result<int> got = walk(done, row.first, row.value, row.last);
    EXPECT_EQ(done, row.done);
    if (row.error.empty()) {
      EXPECT_EQ(got.value_or(0), 42);
    } else {
      ASSERT_FALSE(got) << row.error;
      EXPECT_EQ(got.error().message, row.error);
      EXPECT_EQ(got.error().kind, row.kind) << row.error;
    }
  }
}

}  // namespace
}  // namespace tomeliq
