#pragma once
// A stand-in for the desktop's web opener, so that a press on the editor's web
// address starts no browser: an executable "xdg-open" in a fresh folder put
// first on PATH, which appends the address it is given to a record file. The
// plug-in starts it exactly as it starts the real one (platform/WebBrowser.h:
// by name through PATH, without a shell), so the whole path from the press to
// the started program is what is tested.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nimbrel::test {

class TFakeBrowser {
public:
  TFakeBrowser() {
    folder_ = std::filesystem::temp_directory_path() / ("spin-browser-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    record_ = folder_ / "opened.txt";
    const std::filesystem::path opener = folder_ / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record_.string() << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    if (const char *path = std::getenv("PATH"))
      savedPath_ = path;
    ::setenv("PATH", (folder_.string() + ":" + savedPath_.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  ~TFakeBrowser() {
    WaitForOpeners();
    if (savedPath_)
      ::setenv("PATH", savedPath_->c_str(), 1);
    else
      ::unsetenv("PATH");
    std::filesystem::remove_all(folder_);
  }
  TFakeBrowser(const TFakeBrowser &) = delete;
  TFakeBrowser &operator=(const TFakeBrowser &) = delete;

  // The addresses opened so far, in order, once every opener started until
  // now has finished.
  std::vector<std::string> Opened() {
    WaitForOpeners();
    std::vector<std::string> out;
    std::ifstream file(record_);
    for (std::string line; std::getline(file, line);)
      out.push_back(line);
    return out;
  }

private:
  // The openers are children of this process (the plug-in runs in it):
  // waits for every child to end, for at most ten seconds. The plug-in's own
  // reaper takes a child reaped here as one already gone.
  static void WaitForOpeners() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const pid_t r = ::waitpid(-1, nullptr, WNOHANG);
      if (r > 0)
        continue;
      if (r < 0 && errno != EINTR)
        return; // no child left
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "a started opener did not finish";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::filesystem::path folder_;
  std::filesystem::path record_;
  std::optional<std::string> savedPath_;
};

} // namespace nimbrel::test
