#include "shell/windows/single_instance.h"

#include <cstdint>
#include <cwchar>
#include <string>

#include "util/wide_text.h"

namespace tomeliq {
namespace {

constexpr DWORD kFindWindowWaitMs = 10000;
constexpr UINT kAnswerWaitMs = 10000;
// A close waits up to five seconds for the calls that run, then the server ends.
constexpr DWORD kQuitWaitMs = 30000;

}  // namespace

std::wstring instanceName(const std::string& configFile) {
  // Paths differ in case only in spelling: FNV-1a over the folded UTF-16 text.
  std::wstring path = toWide(configFile);
  if (!path.empty()) CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
  std::uint64_t hash = 14695981039346656037ull;
  for (wchar_t c : path) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ull;
  }
  wchar_t hex[17];
  swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(hash));
  return L"jp.brivane.Tomeliq." + std::wstring(hex);
}

Result<InstanceClaim> InstanceClaim::take(const std::wstring& name) {
  // Local\ is the session's namespace.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  const DWORD error = GetLastError();
  if (mutex == nullptr) return fail("CreateMutex: " + windowsErrorText(error));
  return InstanceClaim(mutex, error != ERROR_ALREADY_EXISTS);
}

InstanceClaim::~InstanceClaim() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

Status handOverToRunning(const std::wstring& name) {
  const ULONGLONG deadline = GetTickCount64() + kFindWindowWaitMs;
  HWND running = nullptr;
  while ((running = FindWindowW(kControlWindowClass, name.c_str())) == nullptr) {
    if (GetTickCount64() > deadline) return fail("起動中の Tomeliq が応答しません。");
    Sleep(50);
  }
  DWORD runningProcess = 0;
  GetWindowThreadProcessId(running, &runningProcess);
  if (runningProcess != 0) AllowSetForegroundWindow(runningProcess);
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(running, kReopenMessage, 0, 0, SMTO_ABORTIFHUNG, kAnswerWaitMs, &answer) == 0) {
    return fail("起動中の Tomeliq が応答しません。");
  }
  return {};
}

Status askRunningToQuit(const std::wstring& name) {
  const HWND running = FindWindowW(kControlWindowClass, name.c_str());
  if (running == nullptr) return fail("起動中の Tomeliq はありません。");
  DWORD runningProcess = 0;
  GetWindowThreadProcessId(running, &runningProcess);
  HANDLE process = runningProcess != 0 ? OpenProcess(SYNCHRONIZE, FALSE, runningProcess) : nullptr;
  if (!PostMessageW(running, WM_CLOSE, 0, 0)) {
    if (process != nullptr) CloseHandle(process);
    return fail("起動中の Tomeliq が応答しません。");
  }
  // The running calls get their moment, as on a close; then the program is gone.
  const DWORD waited = process != nullptr ? WaitForSingleObject(process, kQuitWaitMs) : WAIT_OBJECT_0;
  if (process != nullptr) CloseHandle(process);
  if (waited != WAIT_OBJECT_0) return fail("起動中の Tomeliq が終わりません。");
  return {};
}

}  // namespace tomeliq
