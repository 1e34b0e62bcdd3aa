#include "shell/windows/single_instance.h"

#include <string>

#include "util/wide_text.h"

namespace tomeliq {
namespace {

// Local\ is the session's namespace; the user's name keeps another account that runs a
// program in this session (runas) apart.
std::wstring mutexName() {
  wchar_t user[256 + 1];
  DWORD length = static_cast<DWORD>(std::size(user));
  std::wstring name = L"Local\\jp.brivane.Tomeliq";
  if (GetUserNameW(user, &length)) name += L"." + std::wstring(user);
  return name;
}

constexpr DWORD kFindWindowWaitMs = 10000;
constexpr UINT kAnswerWaitMs = 10000;

}  // namespace

Result<InstanceClaim> InstanceClaim::take() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName().c_str());
  const DWORD error = GetLastError();
  if (mutex == nullptr) return fail("CreateMutex: " + windowsErrorText(error));
  return InstanceClaim(mutex, error != ERROR_ALREADY_EXISTS);
}

InstanceClaim::~InstanceClaim() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

Status handOverToRunning() {
  const ULONGLONG deadline = GetTickCount64() + kFindWindowWaitMs;
  HWND running = nullptr;
  while ((running = FindWindowW(kControlWindowClass, nullptr)) == nullptr) {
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

}  // namespace tomeliq
