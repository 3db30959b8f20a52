// No browser starts here: requests reach a recording opener, and the system
// opener is exercised with a stand-in xdg-open found first on PATH.
#include "platform/WebBrowser.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace nimbrel::test {

namespace fs = std::filesystem;

namespace {

// Records each address handed to it and returns answer, so tests see exactly which addresses
// OpenWebAddress let through and in what order.
struct TRecordingOpener {
  std::vector<std::string> calls;
  bool answer = true;
  // The function captures this, so the recorder must outlive every installed copy; each
  // TScopedUrlOpener is declared after its recorder and is destroyed first.
  platform::TUrlOpener Function() {
    return [this](std::string_view url) {
      calls.emplace_back(url);
      return answer;
    };
  }
};

TEST(OpenWebAddress, HandsCheckedAddressesToTheInstalledOpener) {
  TRecordingOpener opener;
  // OpenWebAddress reaches the recorder while scoped lives.
  platform::TScopedUrlOpener scoped(opener.Function());
  EXPECT_TRUE(platform::OpenWebAddress("https://www.nimbrelaudio.com/"));
  EXPECT_TRUE(platform::OpenWebAddress("HTTP://example.org/a?b=c&d=%20"));
  // OpenWebAddress returns the opener's answer; a refused open still records the address.
  opener.answer = false;
  EXPECT_FALSE(platform::OpenWebAddress("https://x.org"));
  EXPECT_EQ(opener.calls, (std::vector<std::string>{"https://www.nimbrelaudio.com/", "HTTP://example.org/a?b=c&d=%20",
                                                    "https://x.org"}));
}

TEST(OpenWebAddress, RefusesAnythingButPlainWebAddresses) {
  TRecordingOpener opener;
  platform::TScopedUrlOpener scoped(opener.Function());
  // No scheme, other schemes, option- or path-like text, an empty host, a space, a newline, an
  // embedded NUL (hence the explicit length 16), non-ASCII bytes and an over-long address must all
  // be refused before the opener is called.
  const std::string cases[] = {"",
                               "www.nimbrelaudio.com",
                               "file:///etc/passwd",
                               "javascript:alert(1)",
                               "--help",
                               "/usr/bin/xterm",
                               "http://",
                               "https://a b.com",
                               "https://a.com/\n--x",
                               std::string("https://a.com/\0x", 16),
                               "https://caf\xC3\xA9.com",
                               "https://a.com/" + std::string(3000, 'a')};
  for (const std::string &url : cases)
    EXPECT_FALSE(platform::OpenWebAddress(url)) << url;
  EXPECT_TRUE(opener.calls.empty());
}

TEST(OpenWebAddress, SetUrlOpenerReturnsThePreviousOne) {
  TRecordingOpener first, second;
  platform::TScopedUrlOpener scoped(first.Function());
  // SetUrlOpener returns the opener it replaces, here the first recorder; putting it back sends
  // later addresses to it again.
  platform::TUrlOpener previous = platform::SetUrlOpener(second.Function());
  ASSERT_TRUE(previous);
  platform::OpenWebAddress("https://b.org");
  platform::SetUrlOpener(std::move(previous));
  platform::OpenWebAddress("https://a.org");
  EXPECT_EQ(first.calls, std::vector<std::string>{"https://a.org"});
  EXPECT_EQ(second.calls, std::vector<std::string>{"https://b.org"});
}

// Polls every 10 ms for up to 500 tries, about five seconds, then reports whether the path exists.
bool WaitFor(const fs::path &p) {
  for (int i = 0; i < 500 && !fs::exists(p); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(p);
}

TEST(SystemOpener, StartsXdgOpenWithTheAddressAloneAndDoesNotWait) {
  TTempFolder folder;
  const fs::path dir = folder.path();
  // The stand-in records its arguments and what it can see of stdout, then
  // stays alive until the test releases it.
  {
    // The script writes its argument count, its first argument and the target of its standard
    // output to args.tmp and renames it, so WaitFor never sees a half-written file. It then loops
    // until release appears or 1000 sleeps pass, and writes done.
    std::ofstream script(dir / "xdg-open");
    script << "#!/bin/sh\n"
           << "o=$(readlink /proc/$$/fd/1)\n"
           << "printf '%s\\n' \"$#\" \"$1\" \"$o\" > '" << (dir / "args.tmp").string() << "'\n"
           << "mv '" << (dir / "args.tmp").string() << "' '" << (dir / "args").string() << "'\n"
           << "i=0; while [ ! -e '" << (dir / "release").string()
           << "' ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
           << "echo done > '" << (dir / "done").string() << "'\n";
  }
  // owner_all makes the script executable for the test's user.
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  // The script's folder goes first on PATH, so its xdg-open is found before any installed one;
  // /usr/bin:/bin is used when PATH is unset.
  const std::string path = dir.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  TScopedEnv env("PATH", path.c_str());

  // The $( ), & and ; in the address must reach the script unchanged as one argument.
  const std::string url = "https://www.nimbrelaudio.com/?a=1&b=$(touch%20x);x";
  ASSERT_TRUE(platform::SystemOpenWebAddress(url));
  // Returned while the stand-in is still running: nothing waited for it.
  EXPECT_FALSE(fs::exists(dir / "done"));
  ASSERT_TRUE(WaitFor(dir / "args"));
  std::ifstream in(dir / "args");
  std::string count, arg, out;
  std::getline(in, count);
  std::getline(in, arg);
  std::getline(in, out);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, url); // passed as one argument, untouched by any shell
  // The started process has its standard output on /dev/null.
  EXPECT_EQ(out, "/dev/null");
  EXPECT_FALSE(fs::exists(dir / "x"));
  { std::ofstream(dir / "release") << "go"; }
  // Releasing the script lets it finish before the folder is removed.
  EXPECT_TRUE(WaitFor(dir / "done"));

  // The system opener refuses a file address as well.
  EXPECT_FALSE(platform::SystemOpenWebAddress("file:///etc/passwd"));
}

TEST(SystemOpener, ReportsAMissingHandler) {
  TTempFolder folder; // an empty PATH entry: no xdg-open anywhere
  TScopedEnv env("PATH", folder.path().c_str());
  // With only the empty folder on PATH, no xdg-open is found and the call returns false.
  EXPECT_FALSE(platform::SystemOpenWebAddress("https://www.nimbrelaudio.com/"));
}

} // namespace

} // namespace nimbrel::test
