// Each bundle's editor as a Windows VST 3 host shows it, under wine: the
// plug-in view attached to the host's HWND (the editor's window its child, of
// the size the view told before it was attached), a press on Twirlix's type
// label reaching the host as begin, perform and end edits, the host's change
// shown, resize requests refused but to its own size, and the child gone when
// the view is removed. Skipped where wine has no window station.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/vst3/Vst3Host.h"
#include "tests/windows/Win32TestSupport.h"

namespace nimbrel::test {

namespace {

using namespace vst3host;
using wintest::CaptureClient;
using wintest::PumpFor;
using wintest::THostWindow;

class Vst3Win32Editor : public testing::TestWithParam<const char *> {};

TEST_P(Vst3Win32Editor, AttachesToTheHostWindowAndServesTheHost) {
  THostWindow parent;
  if (!parent.get())
    GTEST_SKIP() << "no window station (run under a display)";
  TModule module(BundlePath(GetParam()));
  TInstance p(module);
  IPlugView *view = p.Controller()->createView("editor");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultFalse);
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  ASSERT_EQ(view->attached(parent.get(), "HWND"), kResultOk);
  HWND child = ::FindWindowExA(parent.get(), nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  RECT client{};
  ::GetClientRect(child, &client);
  EXPECT_EQ(client.right, size.getWidth());
  EXPECT_EQ(client.bottom, size.getHeight());
  ViewRect other{0, 0, size.getWidth() + 1, size.getHeight()};
  EXPECT_EQ(view->onSize(&other), kResultFalse);
  EXPECT_EQ(view->onSize(&size), kResultOk);
  PumpFor(parent.get(), 100);
  const std::vector<std::uint32_t> first = CaptureClient(child, size.getWidth(), size.getHeight());

  if (std::string(GetParam()) == "Twirlix") {
    const LPARAM at = MAKELPARAM(64, 24);
    ::SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(child, WM_LBUTTONUP, 0, at);
    PumpFor(parent.get(), 100);
    ASSERT_EQ(p.Handler().edits.size(), 3u);
    EXPECT_EQ(p.Handler().edits[0].kind, 'b');
    EXPECT_EQ(p.Handler().edits[1].kind, 'p');
    EXPECT_EQ(p.Handler().edits[1].id, 1u);
    EXPECT_EQ(p.Handler().edits[2].kind, 'e');
    EXPECT_EQ(p.Controller()->getParamNormalized(1), p.Handler().edits[1].value);
  }
  // The host's change, shown.
  const ParamValue now = p.Controller()->getParamNormalized(0);
  ASSERT_EQ(p.Controller()->setParamNormalized(0, now > 0.5 ? 0.0 : 1.0), kResultOk);
  PumpFor(parent.get(), 200);
  const std::vector<std::uint32_t> changed = CaptureClient(child, size.getWidth(), size.getHeight());
  EXPECT_NE(first, changed);

  ASSERT_EQ(view->removed(), kResultOk);
  EXPECT_FALSE(::IsWindow(child));
  view->release();
}

INSTANTIATE_TEST_SUITE_P(Bundles, Vst3Win32Editor, testing::Values("Twirlix", "Quorlin"));

} // namespace

} // namespace nimbrel::test
