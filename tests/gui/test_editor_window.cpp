// The editor-window adapter as the module framework drives it: attach, idle,
// and the headless protocol requests, including hostile arguments.
#include <gtest/gtest.h>

#include "gui/FormEditorWindow.h"
#include "gui/Image32.h"
#include "gui/Timer.h"
#include "plugin/HeadlessEditor.h"

namespace nimbrel::test {

using namespace gui;

namespace {

// A 6x4 form in colour 0xFF204060 holding a 2x2 white picture at (2, 1) and a 40 ms timer; the
// counters let tests see which handlers the adapter's requests reached, and the third press throws
// on purpose.
struct TTestForm : TForm {
  TImage32 picture{this};
  TTimer timer{this};
  int clicks = 0, ticks = 0, presses = 0;
  TTestForm() {
    SetClientSize(6, 4);
    SetColor(0xFF204060);
    picture.SetBounds(2, 1, 2, 2);
    picture.SetBitmap(TBitmap32(2, 2, 0xFFFFFFFF));
    picture.OnClick = [this](TControl &) { ++clicks; };
    picture.OnMouseDown = [this](TControl &, TMouseButton, TShiftState, int, int) {
      ++presses;
      if (presses == 3)
        throw std::runtime_error("handler failure");
    };
    timer.SetInterval(40);
    timer.OnTimer = [this](TTimer &) { ++ticks; };
  }
};

// The adapter owns the form, so `form` is a borrowed pointer that stays valid only as long as
// `window` lives.
struct Adapter : ::testing::Test {
  std::unique_ptr<plugin::IEditorWindow> window;
  TTestForm *form = nullptr;
  void SetUp() override {
    auto f = std::make_unique<TTestForm>();
    form = f.get();
    window = std::make_unique<TFormEditorWindow>(std::move(f));
    // Headless attach succeeds with no parent window, which every test here depends on.
    ASSERT_TRUE(window->AttachToParent(nullptr, true));
  }
  std::intptr_t Mouse(std::int32_t kind, std::int32_t button, int x, int y) {
    plugin::THeadlessMouse m{kind, button, x, y};
    return window->HeadlessRequest(plugin::kHeadlessMouse, 0, &m);
  }
};

} // namespace

TEST_F(Adapter, RendersTheFormIntoTheCallersBuffer) {
  EXPECT_EQ(window->ClientWidth(), 6);
  EXPECT_EQ(window->ClientHeight(), 4);
  std::vector<std::uint32_t> pixels(24, 0);
  plugin::THeadlessImage small{pixels.data(), 2, 2};
  // A buffer smaller than the client area is refused with 0, and its width and height are
  // overwritten with the needed 6 x 4.
  EXPECT_EQ(window->HeadlessRequest(plugin::kHeadlessRender, 0, &small), 0);
  EXPECT_EQ(small.width, 6); // the caller learns the size it needs
  EXPECT_EQ(small.height, 4);
  plugin::THeadlessImage image{pixels.data(), 6, 4};
  ASSERT_EQ(window->HeadlessRequest(plugin::kHeadlessRender, 0, &image), 1);
  // Pixels are row-major, index y * 6 + x: the picture covers columns 2..3 of rows 1..2, so (3, 3)
  // lies below it and shows the form's colour.
  EXPECT_EQ(pixels[0], 0xFF204060u);
  EXPECT_EQ(pixels[1 * 6 + 2], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[2 * 6 + 3], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[3 * 6 + 3], 0xFF204060u);
  plugin::THeadlessImage noPixels{nullptr, 6, 4};
  EXPECT_EQ(window->HeadlessRequest(plugin::kHeadlessRender, 0, &noPixels), 0);
  plugin::THeadlessImage negative{pixels.data(), -6, -4};
  EXPECT_EQ(window->HeadlessRequest(plugin::kHeadlessRender, 0, &negative), 0);
  EXPECT_EQ(window->HeadlessRequest(plugin::kHeadlessRender, 0, nullptr), 0);
}

TEST_F(Adapter, MouseAndClockRequestsReachTheForm) {
  // Press at (2, 1) and release at (3, 2) both fall on the picture, giving exactly one click.
  EXPECT_EQ(Mouse(plugin::kMouseDown, plugin::kButtonLeft, 2, 1), 1);
  EXPECT_EQ(Mouse(plugin::kMouseUp, plugin::kButtonLeft, 3, 2), 1);
  EXPECT_EQ(form->clicks, 1);
  // 39 ms stays short of the 40 ms interval; one more millisecond reaches it and fires a single
  // tick.
  EXPECT_EQ(window->HeadlessRequest(plugin::kHeadlessAdvance, 39, nullptr), 1);
  EXPECT_EQ(form->ticks, 0);
  EXPECT_EQ(window->HeadlessRequest(plugin::kHeadlessAdvance, 1, nullptr), 1);
  EXPECT_EQ(form->ticks, 1);
  window->Idle(); // idle on the virtual clock fires nothing more
  EXPECT_EQ(form->ticks, 1);
  // Each serving round (idle, clock, render) starts with the form's sync,
  // which takes up what changed elsewhere before anything is painted.
  int syncs = 0;
  // Only the first sync swaps in a black bitmap, so the black pixel at render proves that sync ran
  // before painting.
  form->OnSync = [&] {
    if (++syncs == 1)
      form->picture.SetBitmap(TBitmap32(2, 2, 0xFF000000));
  };
  window->Idle();
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(window->HeadlessRequest(plugin::kHeadlessAdvance, 1, nullptr), 1);
  EXPECT_EQ(syncs, 2);
  std::vector<std::uint32_t> pixels(24);
  plugin::THeadlessImage image{pixels.data(), 6, 4};
  ASSERT_EQ(window->HeadlessRequest(plugin::kHeadlessRender, 0, &image), 1);
  EXPECT_EQ(syncs, 3);
  EXPECT_EQ(pixels[1 * 6 + 2], 0xFF000000u);
}

TEST_F(Adapter, HostileRequestsAreRefusedAndHandlerErrorsStayInside) {
  EXPECT_EQ(Mouse(99, plugin::kButtonLeft, 1, 1), 0);
  EXPECT_EQ(Mouse(plugin::kMouseDown, 42, 1, 1), 0);
  EXPECT_EQ(Mouse(plugin::kMouseDown, plugin::kButtonNone, 1, 1), 0);
  // Move coordinates far outside the form are still accepted.
  EXPECT_EQ(Mouse(plugin::kMouseMove, plugin::kButtonNone, 1 << 30, -(1 << 30)), 1);
  EXPECT_EQ(window->HeadlessRequest(plugin::kHeadlessMouse, 0, nullptr), 0);
  EXPECT_EQ(window->HeadlessRequest(plugin::kHeadlessAdvance, -5, nullptr), 0);
  // Advancing by INTPTR_MAX twice must not overflow the virtual clock; both calls report success.
  EXPECT_EQ(window->HeadlessRequest(plugin::kHeadlessAdvance, INTPTR_MAX, nullptr), 1);
  EXPECT_EQ(window->HeadlessRequest(plugin::kHeadlessAdvance, INTPTR_MAX, nullptr), 1); // the clock saturates
  EXPECT_EQ(window->HeadlessRequest(12345, 0, nullptr), 0);
  // The right-button press also reaches OnMouseDown, so after these two presses the next left
  // press is the third one and throws.
  Mouse(plugin::kMouseDown, plugin::kButtonLeft, 2, 1);
  Mouse(plugin::kMouseUp, plugin::kButtonLeft, 2, 1);
  Mouse(plugin::kMouseDown, plugin::kButtonRight, 2, 1);
  Mouse(plugin::kMouseUp, plugin::kButtonRight, 2, 1);
  // The handler's exception is caught inside the adapter and turned into a 0 result.
  EXPECT_EQ(Mouse(plugin::kMouseDown, plugin::kButtonLeft, 2, 1), 0); // third press throws inside
  EXPECT_EQ(form->presses, 3);
  // A sync that throws a non-standard value is caught during Idle, so Idle returns normally.
  form->OnSync = [] { throw 7; };
  window->Idle(); // must not unwind
}

TEST(AdapterAttach, NeedsAParentUnlessHeadless) {
  TFormEditorWindow window(std::make_unique<TForm>());
  // Without the headless flag a null parent is refused, leaving no backend, so the later mouse
  // request has nothing to reach.
  EXPECT_FALSE(window.AttachToParent(nullptr, false));
  EXPECT_EQ(window.Backend(), nullptr);
  window.Idle(); // unattached idle is harmless
  plugin::THeadlessMouse m{plugin::kMouseDown, plugin::kButtonLeft, 0, 0};
  EXPECT_EQ(window.HeadlessRequest(plugin::kHeadlessMouse, 0, &m), 0); // no headless backend
  EXPECT_TRUE(window.AttachToParent(nullptr, true));
  // A second attach also succeeds, and the backend it leaves is headless.
  EXPECT_TRUE(window.AttachToParent(nullptr, true)); // re-attaching replaces the backend
  EXPECT_TRUE(window.Backend()->IsHeadless());
}

} // namespace nimbrel::test
