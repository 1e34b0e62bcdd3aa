#pragma once

#include <cstdint>

namespace tomeliq {

// A socket as the system names it: a descriptor here, a SOCKET on Windows.
#ifdef _WIN32
using SocketHandle = std::uintptr_t;
inline constexpr SocketHandle kNoSocket = ~SocketHandle{0};
#else
using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;
#endif

}  // namespace tomeliq
