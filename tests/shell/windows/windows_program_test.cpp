// tomeliq.exe itself, started as a user's start would be, under wine: its address line, its
// close request, the Edge it opens, the message without Edge, the hand-over of a second start
// and its end once the app window's page has gone.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/windows/address_window.h"
#include "shell/windows/edge_command_line.h"
#include "shell/windows/single_instance.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

constexpr wchar_t kEdgeAppPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
// What wine runs for the default browser: a program that takes the address and shows nothing.
constexpr wchar_t kWineBrowserKey[] = L"Software\\Wine\\WineBrowser";

bool underWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring thisProgramsFolder() {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring tomeliqExe() {
  std::wstring relative = toWide(TOMELIQ_EXE_FROM_TESTS);
  for (wchar_t& c : relative) {
    if (c == L'/') c = L'\\';
  }
  wchar_t full[MAX_PATH];
  GetFullPathNameW((thisProgramsFolder() + relative).c_str(), MAX_PATH, full, nullptr);
  return full;
}

// "Tomeliq: http://127.0.0.1:<port>/#token=<64 hex digits>": the port, or nothing.
std::optional<int> portOfAddressLine(const std::string& line) {
  constexpr std::string_view head = "Tomeliq: http://127.0.0.1:";
  if (!line.starts_with(head)) return std::nullopt;
  size_t i = head.size();
  int port = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && port < 65536) port = port * 10 + (line[i++] - '0');
  if (i == head.size() || port == 0 || port > 65535) return std::nullopt;
  const std::string_view rest = std::string_view(line).substr(i);
  if (!rest.starts_with("/#token=") || rest.size() != 8 + 64) return std::nullopt;
  for (char c : rest.substr(8)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return port;
}

// A started tomeliq.exe with its stdout and stderr read on threads of their own.
class Started {
 public:
  explicit Started(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outWrite = nullptr;
    HANDLE errWrite = nullptr;
    CreatePipe(&outRead_, &outWrite, &inherit, 0);
    CreatePipe(&errRead_, &errWrite, &inherit, 0);
    SetHandleInformation(outRead_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    const std::wstring program = tomeliqExe();
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &startup, &process);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (started_) {
      CloseHandle(process.hThread);
      process_ = process.hProcess;
    }
    outReader_ = std::thread([this] { readAll(outRead_, out_); });
    errReader_ = std::thread([this] { readAll(errRead_, err_); });
  }
  ~Started() {
    if (process_ != nullptr) {
      if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
      WaitForSingleObject(process_, 10000);
    }
    // The readers look at the process until they end.
    outReader_.join();
    errReader_.join();
    if (process_ != nullptr) CloseHandle(process_);
    CloseHandle(outRead_);
    CloseHandle(errRead_);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  bool started() const { return started_; }
  DWORD id() const { return process_ == nullptr ? 0 : GetProcessId(process_); }

  // The first line of stdout, once there, or what there was when the program ended first.
  std::string firstLine(DWORD waitMs = 30000) {
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        const size_t end = out_.find('\n');
        if (end != std::string::npos) return out_.substr(0, out_.find_last_not_of("\r\n", end) + 1);
        if (outDone_ || GetTickCount64() > deadline) return out_;
      }
      Sleep(20);
    }
  }

  // The exit status, or nothing when it still runs after `waitMs`.
  std::optional<DWORD> exitStatus(DWORD waitMs) {
    if (process_ == nullptr || WaitForSingleObject(process_, waitMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    return status;
  }

  // Everything it wrote to stderr, or stdout, so far (all of it once it has ended).
  std::string errors() { return readSoFar(err_, errDone_); }
  std::string output() { return readSoFar(out_, outDone_); }

 private:
  std::string readSoFar(const std::string& text, const bool& done) {
    const bool ended = process_ == nullptr || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (!ended || done) return text;
      }
      Sleep(10);
    }
  }
  // Polls rather than reads to the end: a process the program starts (wine's desktop, the
  // browser) may inherit the pipe and hold it open long after the program has gone.
  void readAll(HANDLE pipe, std::string& into) {
    char buffer[4096];
    for (;;) {
      DWORD waiting = 0;
      const bool ended = process_ == nullptr || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
      if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) break;
      if (waiting == 0) {
        if (ended) break;
        Sleep(10);
        continue;
      }
      DWORD got = 0;
      if (!ReadFile(pipe, buffer, std::min<DWORD>(waiting, sizeof buffer), &got, nullptr) || got == 0) break;
      std::lock_guard lock(mutex_);
      into.append(buffer, got);
    }
    std::lock_guard lock(mutex_);
    (&into == &out_ ? outDone_ : errDone_) = true;
  }

  HANDLE outRead_ = nullptr;
  HANDLE errRead_ = nullptr;
  HANDLE process_ = nullptr;
  bool started_ = false;
  std::mutex mutex_;
  std::string out_;
  std::string err_;
  bool outDone_ = false;
  bool errDone_ = false;
  std::thread outReader_;
  std::thread errReader_;
};

// The close request a test (or the session's end) gives: WM_CLOSE to the control window.
bool askToClose() {
  HWND control = FindWindowW(kControlWindowClass, nullptr);
  return control != nullptr && PostMessageW(control, WM_CLOSE, 0, 0);
}

// The server's whole answer to `request` sent to `port` (the connection closed by it).
std::string answerTo(int port, const std::string& request) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    send(s, request.data(), static_cast<int>(request.size()), 0);
    char buffer[4096];
    int got = 0;
    while ((got = recv(s, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(got));
  }
  closesocket(s);
  WSACleanup();
  return answer;
}

// The server's whole answer to the bound-method call `method` with the JSON arguments `body`,
// sent as the page sends it.
std::string callAnswer(int port, const std::string& token, const std::string& method, const std::string& body) {
  return answerTo(port, "POST /api/call/" + method + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                            "\r\nX-Tomeliq-Token: " + token + "\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

// The status line of an HTTP GET of `path` on the server at `port`.
std::string statusLineOf(int port, const std::string& path) {
  const std::string answer = answerTo(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                                "\r\nConnection: close\r\n\r\n");
  return answer.substr(0, answer.find("\r\n"));
}

// Whether a visible dialog of process `process` is on screen.
bool dialogShownBy(DWORD process) {
  struct Find {
    DWORD process;
    bool found;
  } find{process, false};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* find = reinterpret_cast<Find*>(param);
        DWORD owner = 0;
        wchar_t name[16];
        GetWindowThreadProcessId(window, &owner);
        if (owner == find->process && IsWindowVisible(window) && GetClassNameW(window, name, 16) > 0 &&
            wcscmp(name, L"#32770") == 0) {
          find->found = true;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

std::vector<std::string> linesOf(const std::wstring& path) {
  std::ifstream in(toUtf8(path), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string localAppData() {
  wchar_t value[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value, MAX_PATH);
  return toUtf8(std::wstring(value, length));
}

class WindowsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!underWine()) GTEST_SKIP() << "rewrites App Paths and the browser: only in a throw-away wine prefix";
    ASSERT_EQ(FindWindowW(kControlWindowClass, nullptr), nullptr) << "another tomeliq.exe runs";
    RegDeleteKeyW(HKEY_CURRENT_USER, kEdgeAppPath);
    const wchar_t harmless[] = L"true";
    RegSetKeyValueW(HKEY_CURRENT_USER, kWineBrowserKey, L"Browsers", REG_SZ, harmless, sizeof harmless);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    log_ = std::wstring(temp) + L"tomeliq-program-edge-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(log_.c_str());
    SetEnvironmentVariableW(L"TOMELIQ_FAKE_EDGE_LOG", log_.c_str());
    SetEnvironmentVariableW(L"TOMELIQ_FAKE_EDGE_HOLD_MS", nullptr);
    SetEnvironmentVariableW(L"TOMELIQ_MESSAGES_TO_STDERR", L"1");
  }
  void TearDown() override {
    RegDeleteKeyW(HKEY_CURRENT_USER, kEdgeAppPath);
    if (!log_.empty()) DeleteFileW(log_.c_str());
  }

  void registerFakeEdge() {
    const DWORD bytes = static_cast<DWORD>((fakeEdge_.size() + 1) * sizeof(wchar_t));
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kEdgeAppPath, nullptr, REG_SZ, fakeEdge_.c_str(), bytes),
              ERROR_SUCCESS);
  }

  // The fake Edge's log once it has been written, or empty lines after `waitMs`.
  std::vector<std::string> edgeLog(DWORD waitMs = 20000) {
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    std::vector<std::string> lines;
    while ((lines = linesOf(log_)).empty() && GetTickCount64() < deadline) Sleep(50);
    return lines;
  }

  std::vector<std::string> expectedEdgeLog(const std::string& url) {
    std::vector<std::string> expected{toUtf8(fakeEdge_)};
    for (const std::string& argument : edgeAppWindowArguments(url, localAppData() + "\\Brivane\\Window")) {
      expected.push_back(argument);
    }
    return expected;
  }

  std::wstring log_;
  const std::wstring fakeEdge_ = thisProgramsFolder() + L"msedge.exe";
};

TEST_F(WindowsProgramTest, NoOpenServesOnThePrintedAddressAndEndsOnACloseRequest) {
  Started tomeliq(L"--no-open --port 0");
  ASSERT_TRUE(tomeliq.started());
  const std::string line = tomeliq.firstLine();
  std::optional<int> port = portOfAddressLine(line);
  ASSERT_TRUE(port.has_value()) << "first line: " << line << "\nstderr: " << tomeliq.errors();
  EXPECT_EQ(statusLineOf(*port, "/"), "HTTP/1.1 200 OK");
  // No window was asked for: without a close request it keeps serving.
  EXPECT_EQ(tomeliq.exitStatus(4000), std::nullopt);
  EXPECT_EQ(GetFileAttributesW(log_.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(askToClose());
  EXPECT_EQ(tomeliq.exitStatus(20000), std::optional<DWORD>(0)) << tomeliq.errors();
  EXPECT_EQ(tomeliq.errors(), "");
}

TEST_F(WindowsProgramTest, OpensThePrintedAddressInAnEdgeAppWindowOnItsOwnProfile) {
  registerFakeEdge();
  Started tomeliq(L"--port 0");
  const std::string line = tomeliq.firstLine();
  ASSERT_TRUE(portOfAddressLine(line).has_value()) << line << tomeliq.errors();
  EXPECT_EQ(edgeLog(), expectedEdgeLog(line.substr(std::string_view("Tomeliq: ").size())));
  ASSERT_TRUE(askToClose());
  EXPECT_EQ(tomeliq.exitStatus(20000), std::optional<DWORD>(0));
  EXPECT_EQ(tomeliq.errors(), "");
}

// Without Edge the default browser gets the page, and the program's own window shows why and
// the address, and ends the program with 終了; until then the program keeps running.
TEST_F(WindowsProgramTest, WithoutEdgeItsOwnWindowShowsTheAddressAndQuitEndsIt) {
  Started tomeliq(L"--port 0");
  const std::string line = tomeliq.firstLine();
  ASSERT_TRUE(portOfAddressLine(line).has_value()) << tomeliq.errors();
  const std::string url = line.substr(std::string_view("Tomeliq: ").size());
  HWND window = nullptr;
  const ULONGLONG deadline = GetTickCount64() + 20000;
  // Shown once its controls are in place.
  while (!((window = FindWindowW(kAddressWindowClass, nullptr)) != nullptr && IsWindowVisible(window)) &&
         GetTickCount64() < deadline) {
    Sleep(50);
  }
  ASSERT_TRUE(window != nullptr && IsWindowVisible(window)) << "no window of our own; stderr: " << tomeliq.errors();
  wchar_t shown[512] = {};
  SendMessageW(GetDlgItem(window, kAddressFieldId), WM_GETTEXT, 512, reinterpret_cast<LPARAM>(shown));
  EXPECT_EQ(toUtf8(shown), url);
  for (const auto& [id, label] : {std::pair{kOpenInBrowserId, L"ブラウザーで開く"}, std::pair{kCopyAddressId, L"アドレスをコピー"},
                                  std::pair{kQuitId, L"終了"}}) {
    wchar_t text[64] = {};
    SendMessageW(GetDlgItem(window, id), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::wstring(text), label);
  }
  // No page ever connects here: the window, not the page, keeps the program.
  EXPECT_EQ(tomeliq.exitStatus(4000), std::nullopt);
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(kQuitId, BN_CLICKED), 0);
  EXPECT_EQ(tomeliq.exitStatus(20000), std::optional<DWORD>(0));
  EXPECT_EQ(tomeliq.errors(), "");
}

TEST_F(WindowsProgramTest, ASecondStartHandsOverToTheFirstAndEnds) {
  Started first(L"--no-open --port 0");
  const std::string line = first.firstLine();
  ASSERT_TRUE(portOfAddressLine(line).has_value()) << line << first.errors();
  registerFakeEdge();
  for (const wchar_t* arguments : {L"", L"--no-open --port 0"}) {
    DeleteFileW(log_.c_str());
    Started second(arguments);
    EXPECT_EQ(second.exitStatus(20000), std::optional<DWORD>(0)) << second.errors();
    EXPECT_EQ(second.output(), "");
    // The first opens its own address again: no second server, no second token.
    EXPECT_EQ(edgeLog(), expectedEdgeLog(line.substr(std::string_view("Tomeliq: ").size())));
  }
  EXPECT_EQ(first.exitStatus(0), std::nullopt);
  ASSERT_TRUE(askToClose());
  EXPECT_EQ(first.exitStatus(20000), std::optional<DWORD>(0));
}

TEST_F(WindowsProgramTest, StartsWithOtherSettingsRunSideBySide) {
  Started first(L"--no-open --port 0");
  const std::optional<int> firstPort = portOfAddressLine(first.firstLine());
  ASSERT_TRUE(firstPort.has_value()) << first.errors();
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring otherAppData = std::wstring(temp) + L"tomeliq-other-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(otherAppData.c_str(), nullptr);
  wchar_t appData[MAX_PATH];
  GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
  SetEnvironmentVariableW(L"APPDATA", otherAppData.c_str());
  Started other(L"--no-open --port 0");
  SetEnvironmentVariableW(L"APPDATA", appData);
  const std::optional<int> otherPort = portOfAddressLine(other.firstLine());
  ASSERT_TRUE(otherPort.has_value()) << other.errors();
  EXPECT_NE(*otherPort, *firstPort);
  // Each has its own control window: closed one, then the other.
  ASSERT_TRUE(askToClose());
  const ULONGLONG deadline = GetTickCount64() + 20000;
  while (first.exitStatus(0) == std::nullopt && other.exitStatus(0) == std::nullopt && GetTickCount64() < deadline) {
    Sleep(50);
  }
  ASSERT_TRUE(askToClose());
  EXPECT_EQ(first.exitStatus(20000), std::optional<DWORD>(0));
  EXPECT_EQ(other.exitStatus(20000), std::optional<DWORD>(0));
  RemoveDirectoryW((otherAppData + L"\\Brivane").c_str());
  RemoveDirectoryW(otherAppData.c_str());
}

TEST_F(WindowsProgramTest, EndsByItselfOnceTheAppWindowsPageHasGone) {
  registerFakeEdge();
  SetEnvironmentVariableW(L"TOMELIQ_FAKE_EDGE_HOLD_MS", L"3000");
  Started tomeliq(L"--port 0");
  ASSERT_TRUE(portOfAddressLine(tomeliq.firstLine()).has_value()) << tomeliq.errors();
  // The page holds its stream for 3 s: the program outlives it, then ends once the server has
  // found the stream closed (at a heartbeat's write at the latest) and the grace has passed.
  EXPECT_EQ(tomeliq.exitStatus(2500), std::nullopt);
  EXPECT_EQ(tomeliq.exitStatus(60000), std::optional<DWORD>(0)) << tomeliq.errors();
  EXPECT_EQ(tomeliq.errors(), "");
}

TEST_F(WindowsProgramTest, ACloseRequestCancelsAnOpenFolderChooserAndEnds) {
  Started tomeliq(L"--no-open --port 0");
  const std::string line = tomeliq.firstLine();
  std::optional<int> port = portOfAddressLine(line);
  ASSERT_TRUE(port.has_value()) << line << tomeliq.errors();
  const std::string token = line.substr(line.size() - 64);
  std::string answer;
  std::thread page([&] { answer = callAnswer(*port, token, "SelectDataDir", "[]"); });
  const ULONGLONG deadline = GetTickCount64() + 20000;
  while (!dialogShownBy(tomeliq.id()) && GetTickCount64() < deadline) Sleep(50);
  EXPECT_TRUE(dialogShownBy(tomeliq.id())) << "the folder chooser did not open";
  ASSERT_TRUE(askToClose());
  EXPECT_EQ(tomeliq.exitStatus(20000), std::optional<DWORD>(0)) << "a chooser nobody closes holds the program";
  page.join();
  // Cancelled: the call answers the empty text, as when the user cancels.
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
  EXPECT_TRUE(answer.ends_with("\r\n\r\n{\"result\":\"\"}")) << answer;
}

// A bad command line from a console is one line on stderr and status 2, as on Linux; a start
// that cannot do what it was asked is status 1.
TEST_F(WindowsProgramTest, OptionsAnswerWithoutStartingAndBadOnesEndWithStatusTwo) {
  struct Row {
    const wchar_t* arguments;
    DWORD status;
    std::string outputStart;
    std::string errors;
  };
  const Row rows[] = {
      {L"--version", 0, "tomeliq 0.", ""},
      {L"--help", 0, "Usage: tomeliq.exe [--port N] [--no-open] [--help] [--version]\n", ""},
      {L"--bogus", 2, "",
       "Error: unknown option '--bogus' (usage: tomeliq.exe [--port N] [--no-open] [--help] [--version])\n"},
      {L"--port 70000", 2, "", "Error: invalid port '70000'\n"},
      {L"--quit", 1, "", "Error: 起動中の Tomeliq はありません。\n"},
  };
  for (const Row& row : rows) {
    Started tomeliq(row.arguments);
    EXPECT_EQ(tomeliq.exitStatus(20000), std::optional<DWORD>(row.status)) << toUtf8(row.arguments);
    EXPECT_TRUE(tomeliq.output().starts_with(row.outputStart)) << toUtf8(row.arguments) << ": " << tomeliq.output();
    EXPECT_EQ(tomeliq.errors(), row.errors) << toUtf8(row.arguments);
  }
}

// `tomeliq.exe --quit` ends a start without a window, and the history it wrote is closed: no
// -wal or -shm file stays beside it.
TEST_F(WindowsProgramTest, QuitEndsANoOpenStartAndLeavesTheHistoryClosed) {
  Started tomeliq(L"--no-open --port 0");
  const std::string line = tomeliq.firstLine();
  std::optional<int> port = portOfAddressLine(line);
  ASSERT_TRUE(port.has_value()) << line << tomeliq.errors();
  const std::string token = line.substr(line.size() - 64);
  const auto call = [&](const std::string& method, const std::string& body) {
    return callAnswer(*port, token, method, body);
  };
  ASSERT_TRUE(call("OpenOrCreateDaily", R"(["2026-01-05"])").starts_with("HTTP/1.1 200 OK"));
  for (const char* text : {"first", "second", "third"}) {
    const std::string answer = call("SaveReport", std::string(R"(["daily",2026,1,5,")") + text + "\"]");
    ASSERT_TRUE(answer.starts_with("HTTP/1.1 200 OK")) << answer;
  }
  const std::string history = localAppData() + "\\Brivane\\history.sqlite3";
  ASSERT_NE(GetFileAttributesW(toWide(history).c_str()), INVALID_FILE_ATTRIBUTES) << "no history was written";

  Started quit(L"--quit");
  EXPECT_EQ(quit.exitStatus(40000), std::optional<DWORD>(0)) << quit.errors();
  EXPECT_EQ(quit.errors(), "");
  EXPECT_EQ(tomeliq.exitStatus(5000), std::optional<DWORD>(0)) << "--quit returned before the program ended";
  EXPECT_EQ(tomeliq.errors(), "");
  for (const char* leftover : {"-wal", "-shm"}) {
    EXPECT_EQ(GetFileAttributesW(toWide(history + leftover).c_str()), INVALID_FILE_ATTRIBUTES) << leftover;
  }
}

// At the session's end (a logout, a shutdown) the pages are told to save what waits, and the
// program ends only once the save a page sends then has been answered and written.
TEST_F(WindowsProgramTest, TheSessionsEndWaitsForThePagesLastSave) {
  Started tomeliq(L"--no-open --port 0");
  const std::string line = tomeliq.firstLine();
  std::optional<int> port = portOfAddressLine(line);
  ASSERT_TRUE(port.has_value()) << line << tomeliq.errors();
  const std::string token = line.substr(line.size() - 64);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(*port) + "\r\nX-Tomeliq-Token: " + token + "\r\n";
  const auto call = [&](const std::string& method, const std::string& body) {
    return callAnswer(*port, token, method, body);
  };
  const std::string opened = call("OpenOrCreateDaily", R"(["2026-01-05"])");
  ASSERT_TRUE(opened.starts_with("HTTP/1.1 200 OK")) << opened;
  // The report's path, from the record's "fullPath":"…" with its backslashes escaped.
  const std::string key = "\"fullPath\":\"";
  const size_t at = opened.find(key);
  ASSERT_NE(at, std::string::npos) << opened;
  std::string report;
  for (size_t i = at + key.size(); i < opened.size() && opened[i] != '"'; ++i) {
    if (opened[i] == '\\') ++i;
    report += opened[i];
  }

  // A page: its event stream, and once the program says it is closing, its last save.
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET stream = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(*port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(stream, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string get = "GET /api/events HTTP/1.1\r\n" + host + "\r\n";
  send(stream, get.data(), static_cast<int>(get.size()), 0);
  DWORD readTimeout = 15000;
  setsockopt(stream, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&readTimeout), sizeof readTimeout);
  const auto readUntil = [&](std::string_view wanted) {
    std::string seen;
    char buffer[1024];
    while (seen.find(wanted) == std::string::npos) {
      const int got = recv(stream, buffer, sizeof buffer, 0);
      if (got <= 0) return false;
      seen.append(buffer, static_cast<size_t>(got));
    }
    return true;
  };
  ASSERT_TRUE(readUntil("event: connected"));
  std::string saveAnswer;
  std::thread page([&] {
    if (!readUntil("event: closing")) return;
    Sleep(200);  // the page's own moment before its save goes out
    saveAnswer = call("SaveReport", R"(["daily",2026,1,5,"typed at the last moment"])");
  });

  HWND control = FindWindowW(kControlWindowClass, nullptr);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(SendMessageW(control, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageW(control, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  page.join();
  closesocket(stream);
  WSACleanup();
  EXPECT_TRUE(saveAnswer.starts_with("HTTP/1.1 200 OK")) << saveAnswer;
  EXPECT_EQ(tomeliq.exitStatus(20000), std::optional<DWORD>(0)) << tomeliq.errors();
  std::ifstream in(std::filesystem::path(toWide(report)), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "typed at the last moment") << report;
}

}  // namespace
}  // namespace tomeliq
