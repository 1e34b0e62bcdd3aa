#include "desktop/open_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tomeliq {
namespace {

namespace fs = std::filesystem;

// The path a file:///… address names, its %XX escapes decoded.
std::string pathOfFileAddress(std::string_view uri) {
  uri.remove_prefix(std::string_view("file://").size());
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size()) {
      path += static_cast<char>(std::stoi(std::string(uri.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

// A desktop of its own for GIO: no applications but, when asked for, a stand-in file manager
// registered as the default for folders that records its pid and its arguments (NUL-separated).
// GIO reads the desktop's applications once per process, so each case runs in a child process.
class StandInFileManager : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tomeliq-open-folder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "empty");
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "data/applications");
    fs::create_directories(root_ / "work");
    const fs::path script = root_ / "standin";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "out='" << (root_ / "call").string() << "'\n"
                          << "{ echo $$; printf '%s\\0' \"$@\"; } > \"$out.tmp\"\n"
                          << "mv \"$out.tmp\" \"$out\"\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(root_ / "data/applications/tomeliq-standin.desktop")
        << "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" << script.string()
        << " %u\nMimeType=inode/directory;\nNoDisplay=true\n";
  }

  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  void registerStandIn() {
    std::ofstream(root_ / "config/mimeapps.list")
        << "[Default Applications]\ninode/directory=tomeliq-standin.desktop\n";
  }

  struct Outcome {
    bool ok = false;
    std::string message;
    ErrorKind kind = ErrorKind::other;
  };

  // openFolderInOS(folder) in a child process on this desktop, from the folder work/.
  Outcome openInChild(const std::string& folder) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
      close(pipeFds[0]);
      setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
      setenv("XDG_DATA_DIRS", (root_ / "empty").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
      setenv("XDG_CONFIG_DIRS", (root_ / "empty").c_str(), 1);
      setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root_ / "no-bus").string()).c_str(), 1);
      unsetenv("XDG_CURRENT_DESKTOP");
      fs::current_path(root_ / "work");
      const Status opened = openFolderInOS(folder);
      const std::string report = opened ? std::string("ok") : std::to_string(static_cast<int>(opened.error().kind)) +
                                                                   "\n" + opened.error().message;
      (void)!write(pipeFds[1], report.data(), report.size());
      _exit(0);
    }
    close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    Outcome outcome;
    if (report == "ok") {
      outcome.ok = true;
    } else if (const auto newline = report.find('\n'); newline != std::string::npos) {
      outcome.kind = static_cast<ErrorKind>(std::stoi(report.substr(0, newline)));
      outcome.message = report.substr(newline + 1);
    }
    return outcome;
  }

  struct Call {
    pid_t pid = 0;
    std::vector<std::string> args;
  };

  // Waits (bounded) for the stand-in to have run, and returns what it recorded.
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
};

TEST_F(StandInFileManager, GetsTheFolderAsOneFileAddressWhateverItsName) {
  registerStandIn();
  struct Row {
    std::string folder;  // given to openFolderInOS; relative ones are in work/
    std::string path;    // the absolute folder the address must name
  };
  const std::string work = (root_ / "work").string();
  const std::vector<Row> rows = {
      {"-x", work + "/-x"},
      {"--help", work + "/--help"},
      {"a b; touch pwned", work + "/a b; touch pwned"},
      {"$(touch pwned)", work + "/$(touch pwned)"},
      {"`touch pwned`|touch pwned", work + "/`touch pwned`|touch pwned"},
      {"日報\nline", work + "/日報\nline"},
      {"", work},
      {work + "/-data dir", work + "/-data dir"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("folder: " + row.folder);
    fs::create_directories(row.path);
    fs::remove(root_ / "call");
    const Outcome outcome = openInChild(row.folder);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    Call call;
    ASSERT_TRUE(waitForCall(call));
    // GIO hands a local folder on as its path, or as its file:// address.
    ASSERT_EQ(call.args.size(), 1u);
    const std::string& arg = call.args[0];
    EXPECT_EQ(arg.starts_with("file://") ? pathOfFileAddress(arg) : arg, row.path);
    EXPECT_TRUE(waitUntilReaped(call.pid)) << "the file manager left as a zombie";
  }
  EXPECT_FALSE(fs::exists(root_ / "pwned"));
  EXPECT_FALSE(fs::exists(root_ / "work/pwned"));
}

TEST_F(StandInFileManager, SaysSoWhenTheDesktopHasNoProgramForFolders) {
  const std::string folder = (root_ / "work/DailyReport").string();
  fs::create_directories(folder);
  const Outcome outcome = openInChild(folder);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, "このフォルダを開くプログラムが見つかりません: " + folder);
  EXPECT_EQ(outcome.kind, ErrorKind::notFound);
  EXPECT_FALSE(fs::exists(root_ / "call"));
}

}  // namespace
}  // namespace tomeliq
