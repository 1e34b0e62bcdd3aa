/*
 * Tests how the page is opened, with a real registry entry and a real child process. The fixture
 * clears the user's App Paths entry and puts the path of a log file in the environment; the
 * msedge.exe beside the test program, once registered and started, writes the arguments it
 * received to that log, and the test compares them with edgeAppWindowArguments. The tests without
 * Edge look instead at what reached the callback that stands for the default browser. The
 * fixture's tests run only under wine; the profile folder's test has no such condition.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/windows/app_window.h"
#include "shell/windows/edge_command_line.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

constexpr wchar_t kEdgeAppPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";

// These tests rewrite the user's App Paths entry for msedge.exe, which only a throw-away wine
// prefix may have done to it.
bool underWine() {
  // Wine's ntdll exports wine_get_version and Windows' own does not. ntdll is loaded in every
  // process, so GetModuleHandleW finds it and there is no reference to release.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring besideThisProgram(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// msedge.exe registered under the user's App Paths for the test's lifetime.
class RegisteredEdge {
 public:
  explicit RegisteredEdge(const std::wstring& program) {
    // The registry wants the size in bytes, with the closing null counted: a path of 10 characters
    // is (10 + 1) * 2 = 22 bytes.
    const DWORD bytes = static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t));
    // The null value name writes the key's default value, which is where App Paths keeps a
    // program's path; the key is created if it is not there.
    set_ = RegSetKeyValueW(HKEY_CURRENT_USER, kEdgeAppPath, nullptr, REG_SZ, program.c_str(), bytes);
  }
  ~RegisteredEdge() { RegDeleteKeyW(HKEY_CURRENT_USER, kEdgeAppPath); }
  bool ok() const { return set_ == ERROR_SUCCESS; }

 private:
  LSTATUS set_;
};

// Binary mode keeps any carriage return in the line, so it would show up in a comparison. A file
// that cannot be opened gives no lines.
std::vector<std::string> linesOf(const std::wstring& path) {
  std::ifstream in(toUtf8(path), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class AppWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once, but TearDown still runs: log_ is then empty, which is what
    // TearDown checks.
    if (!underWine()) GTEST_SKIP() << "rewrites App Paths: only in a throw-away wine prefix";
    RegDeleteKeyW(HKEY_CURRENT_USER, kEdgeAppPath);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs that run at the same time off each other's log.
    log_ = std::wstring(temp) + L"tomeliq-fake-edge-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    // A log left from before must go, as the test without Edge takes a missing file to mean that
    // no fake Edge ran.
    DeleteFileW(log_.c_str());
    SetEnvironmentVariableW(L"TOMELIQ_FAKE_EDGE_LOG", log_.c_str());
  }
  void TearDown() override {
    if (!log_.empty()) DeleteFileW(log_.c_str());
  }

  std::wstring log_;
  const std::string url_ = "http://127.0.0.1:49152/#token=" + std::string(64, 'c');
  // The space needs quoting and the Japanese letters need the conversion to UTF-16, so a fault in
  // either changes the logged arguments.
  const std::string profile_ = "C:\\users\\テスト ユーザー\\AppData\\Local\\Brivane\\Window";
};

TEST_F(AppWindowTest, StartsTheEdgeThatAppPathsNamesWithEveryArgumentIntact) {
  const std::wstring fake = besideThisProgram(L"msedge.exe");
  RegisteredEdge registered(fake);
  ASSERT_TRUE(registered.ok());
  ASSERT_EQ(findEdge(), toUtf8(fake));

  Result<AppWindowStart> started = startAppWindow(url_, profile_, [](const std::string&) -> Status {
    ADD_FAILURE() << "the default browser was asked although Edge is there";
    return {};
  });
  ASSERT_TRUE(started.has_value()) << started.error().message;
  ASSERT_NE(started->edgeProcess, nullptr);
  EXPECT_EQ(started->message, "");
  HANDLE process = static_cast<HANDLE>(started->edgeProcess);
  // The fake Edge exits after it has closed its log, so the log is complete once this wait
  // succeeds.
  ASSERT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
  // Starts as a failure, so that 0 can only come from the process.
  DWORD status = 1;
  GetExitCodeProcess(process, &status);
  CloseHandle(process);
  ASSERT_EQ(status, 0u);

  // The log begins with the program's own path, argument 0. An argument split by wrong quoting
  // would add a line and break the equality.
  std::vector<std::string> expected{toUtf8(fake)};
  for (const std::string& argument : edgeAppWindowArguments(url_, profile_)) expected.push_back(argument);
  EXPECT_EQ(linesOf(log_), expected);
}

TEST_F(AppWindowTest, WithoutEdgeTheDefaultBrowserGetsThePageAndTheUserIsTold) {
  // SetUp removes only the current user's entry; an Edge found in another way would make these
  // expectations wrong.
  if (findEdge()) GTEST_SKIP() << "Edge is installed for the machine";
  struct Row {
    const char* what;
    std::wstring registered;  // empty: no entry at all
  };
  const Row rows[] = {
      {"no App Paths entry", L""},
      {"an entry whose program is gone", besideThisProgram(L"no-such-msedge.exe")},
  };
  for (const Row& row : rows) {
    // Built anew for each row: the first row registers nothing, and the second row's key is
    // deleted when the row ends.
    std::optional<RegisteredEdge> entry;
    if (!row.registered.empty()) entry.emplace(row.registered);
    EXPECT_EQ(findEdge(), std::nullopt) << row.what;
    std::vector<std::string> opened;
    Result<AppWindowStart> started = startAppWindow(url_, profile_, [&](const std::string& url) -> Status {
      opened.push_back(url);
      return {};
    });
    ASSERT_TRUE(started.has_value()) << row.what;
    EXPECT_EQ(started->edgeProcess, nullptr) << row.what;
    EXPECT_EQ(started->message, kNoEdgeMessage) << row.what;
    EXPECT_EQ(opened, std::vector<std::string>{url_}) << row.what;
    EXPECT_EQ(GetFileAttributesW(log_.c_str()), INVALID_FILE_ATTRIBUTES) << row.what;
  }
}

TEST_F(AppWindowTest, ADefaultBrowserThatFailsIsAnErrorWithItsText) {
  if (findEdge()) GTEST_SKIP() << "Edge is installed for the machine";
  // The callback's error must come back with its text unchanged, with nothing put before or after
  // it.
  Result<AppWindowStart> started =
      startAppWindow(url_, profile_, [](const std::string& url) -> Status { return fail("open " + url + ": denied"); });
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error().message, "open " + url_ + ": denied");
}

TEST(AppWindowProfileDir, IsBrivaneWindowInLocalAppData) {
  Result<std::string> dir = appWindowProfileDir();
  ASSERT_TRUE(dir.has_value()) << dir.error().message;
  EXPECT_TRUE(dir->ends_with("\\Brivane\\Window")) << *dir;
  // A drive's colon and backslash show that the path is absolute.
  EXPECT_NE(dir->find(":\\"), std::string::npos) << *dir;
}

}  // namespace
}  // namespace tomeliq
