// A stand-in for msedge.exe: records the arguments it was started with, as Windows parses
// them, one per line in UTF-8, in the file named by TOMELIQ_FAKE_EDGE_LOG. With
// TOMELIQ_FAKE_EDGE_HOLD_MS set it then plays the app window's page: it holds the event stream
// of the --app address open for that many milliseconds, as an open window does, and closes it.
#include <winsock2.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "util/wide_text.h"

namespace {

// Holds GET /api/events of `url` (http://127.0.0.1:<port>/#token=<token>) for `holdMs`.
int holdEventStream(std::string_view url, DWORD holdMs) {
  constexpr std::string_view prefix = "http://127.0.0.1:";
  const size_t slash = url.find('/', prefix.size());
  const size_t token = url.find("#token=");
  if (!url.starts_with(prefix) || slash == std::string_view::npos || token == std::string_view::npos) return 5;
  const std::string port(url.substr(prefix.size(), slash - prefix.size()));

  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 6;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(std::atoi(port.c_str())));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s == INVALID_SOCKET || connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 7;
  const std::string request = "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                              "\r\nX-Tomeliq-Token: " + std::string(url.substr(token + 7)) +
                              "\r\nAccept: text/event-stream\r\n\r\n";
  if (send(s, request.data(), static_cast<int>(request.size()), 0) != static_cast<int>(request.size())) return 8;
  std::string answer;
  char buffer[4096];
  while (answer.find("event: connected") == std::string::npos) {
    const int got = recv(s, buffer, sizeof buffer, 0);
    if (got <= 0) return 9;
    answer.append(buffer, static_cast<size_t>(got));
  }
  Sleep(holdMs);
  closesocket(s);
  WSACleanup();
  return 0;
}

}  // namespace

int main() {
  wchar_t logPath[MAX_PATH];
  if (GetEnvironmentVariableW(L"TOMELIQ_FAKE_EDGE_LOG", logPath, MAX_PATH) == 0) return 2;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return 3;
  std::vector<std::string> args;
  std::string text;
  for (int i = 0; i < count; ++i) {
    args.push_back(tomeliq::toUtf8(arguments[i]));
    text += args.back() + "\n";
  }
  LocalFree(arguments);
  FILE* log = _wfopen(logPath, L"wb");
  if (log == nullptr) return 4;
  std::fwrite(text.data(), 1, text.size(), log);
  std::fclose(log);

  wchar_t hold[32];
  if (GetEnvironmentVariableW(L"TOMELIQ_FAKE_EDGE_HOLD_MS", hold, 32) == 0) return 0;
  for (const std::string& arg : args) {
    if (arg.starts_with("--app=")) return holdEventStream(std::string_view(arg).substr(6), std::wcstoul(hold, nullptr, 10));
  }
  return 10;
}
