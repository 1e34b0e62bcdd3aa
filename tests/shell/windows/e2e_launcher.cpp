// Runs tomeliq.exe for the browser suites as they run tomeliq-web, under wine: on the suite's
// throw-away home (its HOME, XDG_CONFIG_HOME and XDG_DATA_HOME, which wine does not pass on, come
// as TOMELIQ_E2E_HOME, ..._CONFIG_HOME and ..._DATA_HOME and become %USERPROFILE%, %AppData% and
// %LocalAppData%, which wine otherwise sets from the prefix; with settings of its own, a start
// runs beside another suite's as tomeliq-web's do), and ended by a close request
// once the file named by TOMELIQ_E2E_STOP_FILE appears (e2e/web/wine_server.sh makes it on a
// signal). Exits with tomeliq.exe's status.
//   tomeliq_e2e_launcher.exe <tomeliq.exe> [arguments...]
#include <windows.h>

#include <cstdio>
#include <string>

#include "shell/windows/edge_command_line.h"
#include "shell/windows/single_instance.h"
#include "util/wide_text.h"

namespace {

std::wstring variable(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return length == 0 || length >= 32768 ? std::wstring() : std::wstring(value, length);
}

// wine's Z: drive is the Unix root.
std::wstring windowsPath(std::wstring unixPath) {
  for (wchar_t& c : unixPath) {
    if (c == L'/') c = L'\\';
  }
  return L"Z:" + unixPath;
}

struct FindControl {
  DWORD process;
  HWND found;
};

BOOL CALLBACK pickControl(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FindControl*>(param);
  wchar_t name[64];
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == find->process && GetClassNameW(window, name, 64) > 0 && wcscmp(name, tomeliq::kControlWindowClass) == 0) {
    find->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: tomeliq_e2e_launcher.exe <tomeliq.exe> [arguments...]\n", stderr);
    return 2;
  }
  const struct {
    const wchar_t* from;
    const wchar_t* to;
  } places[] = {{L"TOMELIQ_E2E_HOME", L"USERPROFILE"},
                  {L"TOMELIQ_E2E_CONFIG_HOME", L"APPDATA"},
                  {L"TOMELIQ_E2E_DATA_HOME", L"LOCALAPPDATA"}};
  for (const auto& place : places) {
    const std::wstring value = variable(place.from);
    if (!value.empty()) SetEnvironmentVariableW(place.to, windowsPath(value).c_str());
  }

  // The suites name the program by its Unix path.
  const std::wstring program = argv[1][0] == L'/' ? windowsPath(argv[1]) : std::wstring(argv[1]);
  std::string commandLine = tomeliq::quoteWindowsArgument(tomeliq::toUtf8(program));
  for (int i = 2; i < argc; ++i) {
    commandLine.push_back(' ');
    commandLine += tomeliq::quoteWindowsArgument(tomeliq::toUtf8(argv[i]));
  }
  std::wstring wideLine = tomeliq::toWide(commandLine);

  // The server goes with this launcher, however that ends.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), wideLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "tomeliq_e2e_launcher: %s: %s\n", tomeliq::toUtf8(program).c_str(),
                 tomeliq::windowsErrorText(GetLastError()).c_str());
    return 3;
  }
  AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  const std::wstring stopFile = variable(L"TOMELIQ_E2E_STOP_FILE");
  bool asked = false;
  while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
    if (asked || stopFile.empty() || GetFileAttributesW(windowsPath(stopFile).c_str()) == INVALID_FILE_ATTRIBUTES) {
      continue;
    }
    FindControl find{process.dwProcessId, nullptr};
    EnumWindows(pickControl, reinterpret_cast<LPARAM>(&find));
    if (find.found != nullptr) asked = PostMessageW(find.found, WM_CLOSE, 0, 0);
  }
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
