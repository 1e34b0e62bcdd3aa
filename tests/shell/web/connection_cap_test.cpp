#include <gtest/gtest.h>

#include "shell/web/connection_loop.h"

namespace tomeliq {
namespace {

TEST(ConnectionCap, LeavesTheProgramItsFiles) {
  struct Row {
    size_t wanted;
    size_t fileLimit;
    size_t cap;
  };
  const Row rows[] = {
      {2048, 1048576, 2048},  // a generous limit: the cap asked for
      {2048, 1024, 1024 - kFilesKept},
      {2048, 300, 300 - kFilesKept},
      {2048, kFilesKept, 16},  // a limit below what the program keeps still lets a few in
      {2048, 0, 16},
      {8, 1024, 8},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(connectionCap(row.wanted, row.fileLimit), row.cap) << row.wanted << " under " << row.fileLimit;
  }
}

}  // namespace
}  // namespace tomeliq
