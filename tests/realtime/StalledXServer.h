#pragma once
// A latch inside the plug-in's X11 editor backend: a listening socket that
// plays an X server which takes a client's connection and then never answers
// its greeting. An editor opened while DISPLAY names it stops inside its
// window backend's XOpenDisplay, in the middle of the open request, until the
// test drops the connection (the open then fails and answers 0).
//
// The socket is in the abstract namespace under the name the X libraries try
// first for ":<n>", with a display number no running server uses; DISPLAY
// names it while the object lives.
#include <chrono>
#include <string>

namespace nimbrel::test {

namespace realtime {

class TStalledXServer {
public:
  TStalledXServer();
  ~TStalledXServer(); // closes every socket, restores DISPLAY
  TStalledXServer(const TStalledXServer &) = delete;
  TStalledXServer &operator=(const TStalledXServer &) = delete;

  bool Listening() const { return listener_ >= 0; }
  const std::string &DisplayName() const { return display_; }

  // Waits up to `limit` for a client; true once one is connected (and held).
  bool AwaitClient(std::chrono::milliseconds limit);
  // Lets the held client go: its XOpenDisplay fails.
  void DropClient();

private:
  int listener_ = -1;
  int client_ = -1;
  std::string display_;
  std::string previousDisplay_;
  bool hadDisplay_ = false;
};

} // namespace realtime

} // namespace nimbrel::test
