#include "shell/windows/program_output.h"

#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "util/wide_text.h"

namespace tomeliq {
namespace {

bool usable(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool outputConnected = false;
bool errorConnected = false;

}  // namespace

void connectStandardOutput() {
  const bool out = usable(STD_OUTPUT_HANDLE);
  const bool err = usable(STD_ERROR_HANDLE);
  if (!out || !err) {
    // A GUI program gets no console of its own; a command prompt's is borrowed for what the
    // starter did not redirect.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
      if (!out) (void)std::freopen("CONOUT$", "w", stdout);
      if (!err) (void)std::freopen("CONOUT$", "w", stderr);
      outputConnected = errorConnected = true;
    }
  }
  if (out) outputConnected = true;
  if (err) errorConnected = true;
  // Lines end in "\n" alone, as tomeliq-web's do, for the scripts that read them.
  (void)_setmode(_fileno(stdout), _O_BINARY);
  (void)_setmode(_fileno(stderr), _O_BINARY);
}

bool standardOutputConnected() { return outputConnected; }

bool standardErrorConnected() { return errorConnected; }

void tellUser(const std::string& text, bool isError) {
  if (GetEnvironmentVariableW(L"TOMELIQ_MESSAGES_TO_STDERR", nullptr, 0) > 0) {
    std::fprintf(stderr, "%s: %s\n", isError ? "Error" : "Message", text.c_str());
    std::fflush(stderr);
    return;
  }
  const std::wstring wide = toWide(text);
  MessageBoxW(nullptr, wide.c_str(), L"Tomeliq", MB_OK | MB_SETFOREGROUND | (isError ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace tomeliq
