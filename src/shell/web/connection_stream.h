#pragma once

#include <httplib.h>

#include "shell/web/connection_loop.h"

namespace tomeliq {

// The library's view of one connection while a worker serves a request on it: the bytes the
// loop has buffered come first, then the socket, each wait bounded by the policy.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(Connection& connection, const ConnectionPolicy& policy);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override;

 private:
  // Waits until the socket is ready for `events` or the wait's end; answers whether it is.
  bool waitFor(short events, std::chrono::milliseconds timeout) const;

  Connection& c_;
  const ConnectionPolicy& policy_;
};

}  // namespace tomeliq
