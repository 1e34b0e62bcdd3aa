// The data folder's lock between processes: held, waited for briefly, dropped with a killed holder.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "temp_folder.h"
#include "util/folder_lock.h"

namespace tomeliq {
namespace {

using namespace std::chrono_literals;

TEST(FolderLock, IsWaitedForBrieflyAndNeverOutlivesAKilledHolder) {
  testing::TempFolder dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    auto lock = FolderLock::acquire(dir.path(), 1s);
    (void)::write(ready[1], lock && lock->held() ? "y" : "n", 1);
    ::pause();  // killed below, holding the lock
    ::_exit(0);
  }
  char got = 0;
  // The read blocks until the child has reported its try, so the take below meets a lock that is
  // surely held, not one the child is still on its way to.
  ASSERT_EQ(::read(ready[0], &got, 1), 1);
  ASSERT_EQ(got, 'y');

  const auto start = std::chrono::steady_clock::now();
  auto refused = FolderLock::acquire(dir.path(), 150ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "データフォルダは別のプログラムが使用中です: " + dir.path());
  // The refusal may come only after the full 150ms, which shows that acquire used its wait and did
  // not give up at once.
  EXPECT_GE(waited, 150ms);

  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  // SIGKILL leaves the child no chance to release anything, and waitpid has seen it end, so a wait
  // of 0ms must be enough.
  auto taken = FolderLock::acquire(dir.path(), 0ms);
  ASSERT_TRUE(taken) << taken.error().message;
  EXPECT_TRUE(taken->held());
}

}  // namespace
}  // namespace tomeliq
