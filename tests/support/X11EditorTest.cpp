/*
 * Fixture for editor tests on a virtual X display: one TXvfbSession is shared by all tests of a
 * suite, made in SetUpTestSuite and dropped in TearDownTestSuite. Each test opens its own display
 * connection and a mapped parent window, and closes both in TearDown. Pointer moves and button
 * presses go through the XTest extension; screenshots come from the session.
 */
#include "tests/support/X11EditorTest.h"

#include <X11/extensions/XTest.h>

namespace nimbrel::test {

namespace x11test {

std::unique_ptr<TXvfbSession> TX11EditorTest::session_;

void TX11EditorTest::SetUpTestSuite() {
  session_ = std::make_unique<TXvfbSession>();
  // A failed start is reported once for the suite; SetUp then stops each test at its state check.
  if (session_->CurrentState() == TXvfbSession::TState::kFailed)
    ADD_FAILURE() << session_->Problem();
}

void TX11EditorTest::TearDownTestSuite() { session_.reset(); }

const std::string &TX11EditorTest::DisplayName() {
  // An empty name stands in once the session is gone, so the returned reference stays valid.
  static const std::string none;
  return session_ ? session_->DisplayName() : none;
}

// After this, SetUp's ASSERT_NE fails for every later test of the suite.
void TX11EditorTest::StopServer() { session_.reset(); }

void TX11EditorTest::SetUp() {
  ASSERT_NE(session_, nullptr);
  // A missing server skips the test; any other state but running fails it with the session's
  // explanation.
  if (session_->CurrentState() == TXvfbSession::TState::kNotInstalled)
    GTEST_SKIP() << session_->Problem();
  ASSERT_EQ(session_->CurrentState(), TXvfbSession::TState::kRunning) << session_->Problem();
  dpy = XOpenDisplay(DisplayName().c_str());
  ASSERT_NE(dpy, nullptr);
  parent = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, static_cast<unsigned>(parentWidth_),
                               static_cast<unsigned>(parentHeight_), 0, 0, 0);
  XMapWindow(dpy, parent);
  // XSync waits until the server has created and mapped the window, so each test starts with it in
  // place.
  XSync(dpy, False);
}

void TX11EditorTest::TearDown() {
  if (dpy) {
    if (parent)
      XDestroyWindow(dpy, parent);
    XCloseDisplay(dpy);
    dpy = nullptr;
    // Cleared so that a second TearDown does nothing.
    parent = 0;
  }
}

std::vector<Window> TX11EditorTest::Children() const {
  Window root = 0, up = 0, *kids = nullptr;
  unsigned int count = 0;
  std::vector<Window> out;
  if (XQueryTree(dpy, parent, &root, &up, &kids, &count))
    out.assign(kids, kids + count);
  // The list is freed whenever one was returned, whether or not the query succeeded.
  if (kids)
    XFree(kids);
  return out;
}

void TX11EditorTest::MovePointer(int x, int y) {
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, 0);
  // XFlush sends the fake event at once without waiting for it to be handled.
  XFlush(dpy);
}

void TX11EditorTest::PressButton(int button, bool down) {
  XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), down ? True : False, 0);
  XFlush(dpy);
}

void TX11EditorTest::Click(int x, int y, int button) {
  MovePointer(x, y);
  PressButton(button, true);
  PressButton(button, false);
}

gui::TBitmap32 TX11EditorTest::Screenshot(Window window) {
  // XSync first, so that every request made so far has been handled before the picture is taken.
  XSync(dpy, False);
  std::string problem;
  gui::TBitmap32 picture = session_->Screenshot(window, problem);
  if (!problem.empty())
    ADD_FAILURE() << problem;
  return picture;
}

// Only the low 24 bits, red, green and blue, are compared, so 0xFF102030 and 0x00102030 count as
// equal; spans of different lengths give -1.
int CountRgbDifferences(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  if (a.size() != b.size())
    return -1;
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    n += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
  return n;
}

} // namespace x11test

} // namespace nimbrel::test
