// Each bundle's editor as a VST 3 host shows it, on a private X server: the
// plug-in view asked for by the controller, sized before it is attached,
// attached to the host's X11 window, its idle served from the host's run-loop
// timer only (the test's frame serves the timers; no thread of the plug-in's
// runs it), resize requests refused except to its own size, the host's
// parameter changes shown while open (set on the controller while not
// processing, and through a block's queue while processing), and removed
// cleanly, after which another view can be made.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/X11EditorTest.h"
#include "tests/vst3/Vst3Host.h"

namespace nimbrel::test {

namespace {

using namespace vst3host;

class Vst3Editor : public x11test::TX11EditorTest, public testing::WithParamInterface<const char *> {
protected:
  Vst3Editor() : TX11EditorTest(900, 700) {}

  // Timer calls every 5 ms for `span`.
  void Serve(TPlugFrame &frame, std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      frame.RunTimers();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // What the editor's window shows after the timers ran for a while.
  gui::TBitmap32 Shot(TPlugFrame &frame) {
    Serve(frame, std::chrono::milliseconds(150));
    const std::vector<Window> children = Children();
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? gui::TBitmap32() : Screenshot(children[0]);
  }
};

class Vst3TwirlixEditor : public Vst3Editor {};

TEST_P(Vst3Editor, OpensInTheHostWindowIdlesFromTheRunLoopAndCloses) {
  TModule module(BundlePath(GetParam()));
  TInstance p(module);
  IPlugView *view = p.Controller()->createView("editor");
  ASSERT_NE(view, nullptr);
  // One editor per instance.
  EXPECT_EQ(p.Controller()->createView("editor"), nullptr);

  EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
  EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_GT(size.getWidth(), 100);
  EXPECT_GT(size.getHeight(), 100);
  EXPECT_EQ(view->canResize(), kResultFalse);

  TPlugFrame frame;
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  EXPECT_EQ(view->attached(nullptr, "X11EmbedWindowID"), kInvalidArgument);
  EXPECT_EQ(view->attached(ParentHandle(), "HWND"), kInvalidArgument);
  ASSERT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultOk);
  EXPECT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultFalse);
  ASSERT_EQ(frame.timers.size(), 1u);
  EXPECT_GT(frame.timers[0].second, 0u);

  // The editor's window inside the host's, of the size told before.
  const gui::TBitmap32 first = Shot(frame);
  EXPECT_EQ(first.Width(), size.getWidth());
  EXPECT_EQ(first.Height(), size.getHeight());
  ViewRect after{};
  ASSERT_EQ(view->getSize(&after), kResultOk);
  EXPECT_EQ(after.getWidth(), size.getWidth());
  EXPECT_EQ(after.getHeight(), size.getHeight());

  // Fixed size: another size refused, its own accepted, constraints handed back.
  ViewRect bigger{0, 0, size.getWidth() + 50, size.getHeight() + 10};
  EXPECT_EQ(view->onSize(&bigger), kResultFalse);
  EXPECT_EQ(view->onSize(&size), kResultOk);
  EXPECT_EQ(view->checkSizeConstraint(&bigger), kResultTrue);
  EXPECT_EQ(bigger.getWidth(), size.getWidth());
  EXPECT_EQ(bigger.getHeight(), size.getHeight());
  EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);
  auto scale = Query<IPlugViewContentScaleSupport>(view, IPlugViewContentScaleSupport_iid);
  ASSERT_TRUE(scale);
  // The host's content scale: twice the size, the host's window asked to
  // follow, the editor drawn at it; a scale that is no number refused; and
  // back to the first picture.
  ASSERT_EQ(scale->setContentScaleFactor(2.0f), kResultOk);
  ASSERT_EQ(frame.resizes.size(), 1u);
  EXPECT_EQ(frame.resizes[0].getWidth(), 2 * size.getWidth());
  EXPECT_EQ(frame.resizes[0].getHeight(), 2 * size.getHeight());
  ViewRect twice{};
  ASSERT_EQ(view->getSize(&twice), kResultOk);
  EXPECT_EQ(twice.getWidth(), 2 * size.getWidth());
  EXPECT_EQ(twice.getHeight(), 2 * size.getHeight());
  EXPECT_EQ(Shot(frame).Width(), 2 * size.getWidth());
  EXPECT_EQ(scale->setContentScaleFactor(std::nanf("")), kInvalidArgument);
  ASSERT_EQ(scale->setContentScaleFactor(1.0f), kResultOk);
  ASSERT_EQ(frame.resizes.size(), 2u);
  EXPECT_EQ(frame.resizes[1].getWidth(), size.getWidth());
  EXPECT_EQ(x11test::CountRgbDifferences(x11test::PixelsOf(first), x11test::PixelsOf(Shot(frame))), 0);
  scale.Reset();

  // The host's change, set on the controller while not processing, shown.
  const ParamID id = 0;
  const ParamValue initial = p.Controller()->getParamNormalized(id);
  const ParamValue other = initial > 0.5 ? 0.0 : 1.0;
  ASSERT_EQ(p.Controller()->setParamNormalized(id, other), kResultOk);
  const gui::TBitmap32 changed = Shot(frame);
  EXPECT_GT(x11test::CountRgbDifferences(x11test::PixelsOf(first), x11test::PixelsOf(changed)), 0);
  EXPECT_TRUE(p.Handler().edits.empty()) << "the host's own change came back as an edit";

  // While processing, a change through a block's queue, shown; and back.
  p.Start(44100.0, 256);
  std::vector<float> l(256, 0.0f), r(256, 0.0f), ol(256), orr(256);
  TParameterChanges changes;
  changes.Add(id, 17, initial);
  ASSERT_EQ(p.Process(l.data(), r.data(), ol.data(), orr.data(), 256, &changes), kResultOk);
  const gui::TBitmap32 back = Shot(frame);
  EXPECT_EQ(x11test::CountRgbDifferences(x11test::PixelsOf(first), x11test::PixelsOf(back)), 0);
  EXPECT_GT(x11test::CountRgbDifferences(x11test::PixelsOf(changed), x11test::PixelsOf(back)), 0);
  p.Stop();

  // Removed: the timer unregistered, the window gone; a new view opens again.
  ASSERT_EQ(view->removed(), kResultOk);
  EXPECT_TRUE(frame.timers.empty());
  XSync(dpy, False);
  EXPECT_TRUE(Children().empty());
  EXPECT_EQ(view->removed(), kResultFalse);
  view->release();
  IPlugView *again = p.Controller()->createView("editor");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->setFrame(&frame), kResultOk);
  ASSERT_EQ(again->attached(ParentHandle(), "X11EmbedWindowID"), kResultOk);
  Serve(frame, std::chrono::milliseconds(50));
  EXPECT_EQ(Children().size(), 1u);
  // Released while attached (a host that skips removed): closed all the same.
  again->release();
  XSync(dpy, False);
  EXPECT_TRUE(Children().empty());
  EXPECT_TRUE(frame.timers.empty());
  EXPECT_EQ(frame.references, 0);
}

// A press on the editor's type label (its caption starts at 60, 19) steps the
// process type: the host hears of it through its component handler (begin,
// perform with the new value, end) and the controller shows it; the block
// the host sends back with that value changes nothing more.
TEST_F(Vst3TwirlixEditor, TheEditorsChangesReachTheHost) {
  TModule module(BundlePath("Twirlix"));
  TInstance p(module);
  IPlugView *view = p.Controller()->createView("editor");
  ASSERT_NE(view, nullptr);
  TPlugFrame frame;
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultOk);
  Serve(frame, std::chrono::milliseconds(100));
  const ParamValue before = p.Controller()->getParamNormalized(1);
  const std::vector<std::uint8_t> state = p.State();
  Click(64, 24);
  for (int i = 0; i < 100 && p.Handler().edits.size() < 3; ++i)
    Serve(frame, std::chrono::milliseconds(10));
  ASSERT_EQ(p.Handler().edits.size(), 3u);
  EXPECT_EQ(p.Handler().edits[0].kind, 'b');
  EXPECT_EQ(p.Handler().edits[1].kind, 'p');
  EXPECT_EQ(p.Handler().edits[2].kind, 'e');
  for (const auto &edit : p.Handler().edits)
    EXPECT_EQ(edit.id, 1u);
  const ParamValue after = p.Handler().edits[1].value;
  EXPECT_NE(after, before);
  EXPECT_EQ(p.Controller()->getParamNormalized(1), after);
  EXPECT_NE(p.State(), state);
  // The host's echo through a block: nothing changes, no edit comes back.
  const std::vector<std::uint8_t> changed = p.State();
  TParameterChanges echo;
  echo.Add(1, 0, after);
  std::vector<float> l(64, 0.0f), r(64, 0.0f), ol(64), orr(64);
  ASSERT_EQ(p.Process(l.data(), r.data(), ol.data(), orr.data(), 64, &echo), kResultOk);
  EXPECT_EQ(p.State(), changed);
  EXPECT_EQ(p.Handler().edits.size(), 3u);
  ASSERT_EQ(view->removed(), kResultOk);
  view->release();
}

// A host without a run loop still gets the editor opened and closed.
TEST_P(Vst3Editor, AHostWithoutARunLoop) {
  TModule module(BundlePath(GetParam()));
  TInstance p(module);
  IPlugView *view = p.Controller()->createView("editor");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultOk);
  XSync(dpy, False);
  EXPECT_EQ(Children().size(), 1u);
  ASSERT_EQ(view->removed(), kResultOk);
  view->release();
  XSync(dpy, False);
  EXPECT_TRUE(Children().empty());
}

INSTANTIATE_TEST_SUITE_P(Bundles, Vst3Editor, testing::Values("Twirlix", "Quorlin"));

} // namespace

} // namespace nimbrel::test
