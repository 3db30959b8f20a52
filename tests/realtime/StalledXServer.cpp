/*
 * Remembers DISPLAY, binds and listens on the first free abstract socket among display numbers 900
 * to 999, and points DISPLAY at it; the destructor closes the held client and the listener and
 * puts DISPLAY back. AwaitClient accepts one connection and holds it without reading; DropClient
 * closes it.
 */
#include "tests/realtime/StalledXServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace nimbrel::test {

namespace realtime {

TStalledXServer::TStalledXServer() {
  if (const char *d = std::getenv("DISPLAY")) {
    hadDisplay_ = true;
    previousDisplay_ = d;
  }
  // The loop stops at the first successful bind; if socket() fails, the return leaves listener_ at
  // -1 and DISPLAY unchanged.
  for (int number = 900; number < 1000 && listener_ < 0; ++number) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string name = "/tmp/.X11-unix/X";
    name += std::to_string(number);
    std::memcpy(address.sun_path + 1, name.data(), name.size()); // sun_path[0] = 0: abstract
    // The length counts the leading zero byte and the name without a terminator, as abstract names
    // are delimited by length.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0 && ::listen(fd, 4) == 0) {
      listener_ = fd;
      display_ = ":";
      display_ += std::to_string(number);
    } else {
      ::close(fd);
    }
  }
  if (listener_ >= 0)
    ::setenv("DISPLAY", display_.c_str(), 1);
}

TStalledXServer::~TStalledXServer() {
  DropClient();
  if (listener_ >= 0)
    ::close(listener_);
  if (hadDisplay_)
    ::setenv("DISPLAY", previousDisplay_.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
}

bool TStalledXServer::AwaitClient(std::chrono::milliseconds limit) {
  if (listener_ < 0)
    return false;
  pollfd p{listener_, POLLIN, 0};
  // Only 1 means readable; 0 on timeout and -1 on error both answer false.
  if (::poll(&p, 1, static_cast<int>(limit.count())) != 1)
    return false;
  client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  return client_ >= 0;
}

void TStalledXServer::DropClient() {
  if (client_ >= 0)
    ::close(client_);
  // Reset to -1 so the destructor's later call closes nothing a second time.
  client_ = -1;
}

} // namespace realtime

} // namespace nimbrel::test
