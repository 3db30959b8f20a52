// The meter editor of the built plug-in on X11, under a private Xvfb server:
// opened into a parent window made here, a real pointer press (XTest) on the
// RMS area reaches the module, the timer runs off the host's idle calls on
// the wall clock, and a screenshot of the editor's window (ImageMagick's
// import) equals the headless render of the same state.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "resources/MeterLayout.h"
#include "resources/PictureScale.h"
#include "tests/quorlin_editor/MeterEditorFixture.h"
#include "tests/support/X11EditorTest.h"

namespace nimbrel::test {

using namespace meted;
using namespace std::chrono_literals;

namespace {

class QuorlinEditorX11 : public x11test::TX11EditorTest {
protected:
  QuorlinEditorX11() : TX11EditorTest(kW, kH) {}
};

} // namespace

TEST_F(QuorlinEditorX11, PressOnRmsArrivesAndTheWindowShowsTheHeadlessRender) {
  auto plugin = LoadMeter();
  plugin->Open();
  plugin->SetSampleRate(44100.0f);
  plugin->Resume();
  ASSERT_TRUE(plugin->OpenEditor(ParentHandle()));
  ASSERT_TRUE(IdleUntil(*plugin, [&] { return Children().size() == 1; }));
  IdleFor(*plugin, 50ms); // mapped and painted

  // A right-button press and release on the RMS area, through the X server.
  Click(kRmsX, kRmsY, 3);
  ASSERT_TRUE(IdleUntil(*plugin, [&] { return plugin->Parameter(0) == 1.0f; }));
  EXPECT_EQ(plugin->Callbacks().Count(vst2::audioMasterAutomate), 1u);

  // Levels for the timer to show, on the wall clock.
  TMeterSession twin; // the same plug-in, headless, driven alike
  host::TChannelBuffers in(2, 1), out(2, 1);
  in.Channel(0)[0] = 0.5f;
  in.Channel(1)[0] = 2.0f;
  plugin->ProcessReplacing(in, out, 1);
  IdleFor(*plugin, 120ms);
  const gui::TBitmap32 screen = Screenshot(Children().at(0));
  EXPECT_EQ(screen.Width(), kW);
  EXPECT_EQ(screen.Height(), kH);

  twin.Press(plugin::kButtonRight, kRmsX, kRmsY);
  twin.Release(plugin::kButtonRight, kRmsX, kRmsY);
  twin.Feed(0.5f, 2.0f);
  twin.Tick();
  const TPixels headless = twin.Render();
  ASSERT_EQ(TPictureOracle::Instance().ReadNeedle(headless, TLook::A, true), 4); // 0.5 x g, smoothed
  EXPECT_EQ(x11test::CountRgbDifferences(x11test::PixelsOf(screen), headless), 0);

  plugin->CloseEditor();
  EXPECT_TRUE(Children().empty());
}

namespace {

// The server's resource database as a desktop at 200 % sets it, while this lives.
class TXftDpi192 {
public:
  explicit TXftDpi192(Display *dpy) : dpy_(dpy) {
    const std::string database = "Xft.dpi:\t192\n";
    XChangeProperty(dpy_, DefaultRootWindow(dpy_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(database.data()), static_cast<int>(database.size()));
    XSync(dpy_, False);
  }
  ~TXftDpi192() {
    XDeleteProperty(dpy_, DefaultRootWindow(dpy_), XA_RESOURCE_MANAGER);
    XSync(dpy_, False);
  }
  TXftDpi192(const TXftDpi192 &) = delete;
  TXftDpi192 &operator=(const TXftDpi192 &) = delete;

private:
  Display *dpy_;
};

class QuorlinEditorX11AtTwice : public x11test::TX11EditorTest {
protected:
  QuorlinEditorX11AtTwice() : TX11EditorTest(2 * kW, 2 * kH) {}
};

// How many of the picture's aligned 2 x 2 blocks hold more than one colour:
// none in a picture enlarged by doubling its pixels.
double MixedBlocks(const gui::TBitmap32 &picture) {
  std::size_t mixed = 0, blocks = 0;
  for (int y = 0; y + 1 < picture.Height(); y += 2)
    for (int x = 0; x + 1 < picture.Width(); x += 2) {
      const auto at = [&](int dx, int dy) { return picture.Pixel(x + dx, y + dy) & 0xFFFFFFu; };
      const std::uint32_t c = at(0, 0);
      mixed += at(1, 0) != c || at(0, 1) != c || at(1, 1) != c ? 1 : 0;
      ++blocks;
    }
  return blocks ? static_cast<double>(mixed) / blocks : 0.0;
}

} // namespace

// With Xft.dpi: 192 the meter opens at twice its size, drawn at that size
// (the window shows the headless render at 2x, no enlarged 1x picture); a
// press on the RMS area where it is drawn at 2x reaches the module, and one on
// the style switch changes the look.
TEST_F(QuorlinEditorX11AtTwice, AtXftDpi192TheMeterOpensSharpAtTwiceItsSizeAndReactsWhereItIsDrawn) {
  namespace layout = resources::meter_layout;
  const resources::TPictureScale twice = resources::kScale200;
  const TXftDpi192 dpi(dpy);
  auto plugin = LoadMeter();
  plugin->Open();
  ASSERT_TRUE(plugin->OpenEditor(ParentHandle()));
  ASSERT_TRUE(IdleUntil(*plugin, [&] { return Children().size() == 1; }));
  const std::optional<vst2::ERect> rect = plugin->EditorRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->right, 2 * kW);
  EXPECT_EQ(rect->bottom, 2 * kH);
  IdleFor(*plugin, 100ms);
  const gui::TBitmap32 screen = Screenshot(Children().at(0));
  ASSERT_EQ(screen.Width(), 2 * kW);
  ASSERT_EQ(screen.Height(), 2 * kH);
  EXPECT_GT(MixedBlocks(screen), 0.25) << "the window looks enlarged from a smaller picture";

  auto headless = LoadMeter();
  headless->Open();
  ::setenv("NIMBREL_UI_SCALE", "2", 1);
  const bool opened = headless->SelectHeadless() && headless->OpenEditor();
  ::unsetenv("NIMBREL_UI_SCALE");
  ASSERT_TRUE(opened);
  const std::optional<host::TEditorImage> image = headless->RenderEditor();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(x11test::CountRgbDifferences(x11test::PixelsOf(screen), image->pixels), 0);

  const resources::TPictureRect rms = twice.Rect(layout::kRMSArea), style = twice.Rect(layout::kStyleSwitch);
  Click((rms.Left + rms.Right()) / 2, (rms.Top + rms.Bottom()) / 2);
  ASSERT_TRUE(IdleUntil(*plugin, [&] { return plugin->Parameter(0) == 1.0f; }));
  Click((style.Left + style.Right()) / 2, (style.Top + style.Bottom()) / 2);
  IdleFor(*plugin, 100ms);
  const gui::TBitmap32 lookB = Screenshot(Children().at(0));
  EXPECT_GT(x11test::CountRgbDifferences(x11test::PixelsOf(lookB), x11test::PixelsOf(screen)), kW * kH)
      << "the look did not change";
  plugin->CloseEditor();
}

} // namespace nimbrel::test
