// The Win32 platform layer's font-change notice against a slow window of
// another thread (a test that starts threads, labelled threads).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "platform/SystemFonts.h"

namespace nimbrel::test {

namespace {

// Takes three seconds over WM_FONTCHANGE; the flags (busy, done) are in the
// window's user data.
LRESULT CALLBACK SlowWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_FONTCHANGE) {
    auto *flags = reinterpret_cast<std::atomic<bool> **>(::GetWindowLongPtrA(h, GWLP_USERDATA));
    if (flags) {
      flags[0]->store(true);
      ::Sleep(3000);
      flags[1]->store(true);
    }
    return 0;
  }
  return ::DefWindowProcA(h, m, w, l);
}

// A program whose window does not answer must not hold up the notice: a
// top-level window of another thread takes seconds over WM_FONTCHANGE, and the
// notice returns while it is still busy.
TEST(Win32Platform, FontChangeNoticeDoesNotWaitForASlowWindow) {
  std::atomic<bool> ready{false}, busy{false}, done{false};
  std::atomic<HWND> window{nullptr};
  std::thread slow([&] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &SlowWindowProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "NimbrelSlowWindow";
    ::RegisterClassA(&wc);
    HWND h = ::CreateWindowExA(0, "NimbrelSlowWindow", "slow", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
    static std::atomic<bool> *flags[2];
    flags[0] = &busy;
    flags[1] = &done;
    ::SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(flags));
    window = h;
    ready = true;
    if (!h)
      return;
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0)
      ::DispatchMessageA(&msg);
    ::DestroyWindow(h);
  });
  while (!ready)
    ::Sleep(1);
  if (window.load() == nullptr) {
    slow.join(); // no window: the thread has left its loop already
    GTEST_SKIP() << "no window station (run under a display)";
  }
  platform::NotifyFontChange();
  EXPECT_FALSE(done.load()) << "the notice waited for the slow window to finish";
  for (int i = 0; i < 1000 && !done; ++i)
    ::Sleep(10);
  EXPECT_TRUE(busy.load() && done.load()) << "the slow window did get the notice";
  ::PostMessageA(window.load(), WM_QUIT, 0, 0);
  slow.join();
}

} // namespace

} // namespace nimbrel::test
