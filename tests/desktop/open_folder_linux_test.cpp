#include "desktop/open_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tomeliq {
namespace {

namespace fs = std::filesystem;

// A temporary folder with a fake `xdg-open` that records its pid and its arguments
// (NUL-separated) and exits. The folder is put first on PATH for the test's lifetime.
class FakeXdgOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tomeliq-open-folder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    bin_ = root_ / "bin";
    fs::create_directories(bin_);
    const fs::path script = bin_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "out='" << (root_ / "call").string() << "'\n"
                          << "{ echo $$; printf '%s\\0' \"$@\"; } > \"$out.tmp\"\n"
                          << "mv \"$out.tmp\" \"$out\"\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
    oldCwd_ = fs::current_path();
  }

  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    fs::current_path(oldCwd_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  struct Call {
    pid_t pid = 0;
    std::vector<std::string> args;
  };

  // Waits (bounded) for the fake to have run, and returns what it recorded.
  bool waitForCall(Call& call) {
    const fs::path out = root_ / "call";
    for (int i = 0; i < 1000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out, std::ios::binary);
    if (!in) return false;
    std::string line;
    std::getline(in, line);
    call.pid = static_cast<pid_t>(std::stol(line));
    std::string arg;
    while (std::getline(in, arg, '\0')) call.args.push_back(arg);
    return true;
  }

  // True once the process is gone altogether; a zombie keeps its /proc entry.
  static bool waitUntilReaped(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    for (int i = 0; i < 1000; ++i) {
      struct stat st;
      if (stat(proc.c_str(), &st) != 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  fs::path root_;
  fs::path bin_;
  std::string oldPath_;
  fs::path oldCwd_;
};

TEST_F(FakeXdgOpen, PassesHostileFolderAsOneAbsoluteArgument) {
  struct Row {
    std::string folder;   // given to openFolderInOS; relative ones are taken from root_
    std::string expected; // the one argument, relative to root_ unless absolute
  };
  const Row rows[] = {
      {"-x", "-x"},
      {"--help", "--help"},
      {"a b; touch pwned", "a b; touch pwned"},
      {"$(touch pwned)", "$(touch pwned)"},
      {"`touch pwned`|touch pwned", "`touch pwned`|touch pwned"},
      {"日報\nline", "日報\nline"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("folder: " + row.folder);
    fs::current_path(root_);
    fs::remove(root_ / "call");
    ASSERT_TRUE(openFolderInOS(row.folder).has_value());
    Call call;
    ASSERT_TRUE(waitForCall(call));
    const std::string expected = row.expected.empty() ? root_.string() : (root_ / row.expected).string();
    EXPECT_EQ(call.args, std::vector<std::string>{expected});
    EXPECT_TRUE(waitUntilReaped(call.pid)) << "xdg-open left as a zombie";
  }
  EXPECT_FALSE(fs::exists(root_ / "pwned"));
}

TEST_F(FakeXdgOpen, AbsoluteFolderIsPassedUnchanged) {
  const fs::path folder = root_ / "-data dir";
  ASSERT_TRUE(openFolderInOS(folder.string()).has_value());
  Call call;
  ASSERT_TRUE(waitForCall(call));
  EXPECT_EQ(call.args, std::vector<std::string>{folder.string()});
  EXPECT_TRUE(waitUntilReaped(call.pid));
}

TEST_F(FakeXdgOpen, FailsWhenTheFileManagerCannotBeStarted) {
  setenv("PATH", (root_ / "empty").string().c_str(), 1);
  const Status status = openFolderInOS("/tmp");
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().message, "xdg-open /tmp: No such file or directory");
}

}  // namespace
}  // namespace tomeliq
