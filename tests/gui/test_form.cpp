// Mouse dispatch of a form (capture, click, double click, enter/leave,
// disabled and hidden controls, z-order) and timers on the headless clock.
#include <gtest/gtest.h>

#include "gui/Form.h"
#include "gui/HeadlessBackend.h"
#include "gui/Timer.h"

namespace nimbrel::test {

using namespace gui;

namespace {

// A form with two controls side by side, each recording what it is told.
struct TRecorder {
  // Entries in arrival order; each names the control, the event and, for mouse events, coordinates
  // relative to that control's top-left corner.
  std::vector<std::string> log;
  // Points every mouse handler of c at the log. The lambdas capture this, so the recorder must
  // outlive c's last event.
  void Watch(TControl &c, const std::string &name) {
    c.OnMouseDown = [this, name](TControl &, TMouseButton b, TShiftState s, int x, int y) {
      log.push_back(name + " down " + std::to_string(static_cast<int>(b)) + (s & ssDouble ? " double" : "") + " " +
                    std::to_string(x) + "," + std::to_string(y));
    };
    c.OnMouseMove = [this, name](TControl &, TShiftState, int x, int y) {
      log.push_back(name + " move " + std::to_string(x) + "," + std::to_string(y));
    };
    c.OnMouseUp = [this, name](TControl &, TMouseButton b, TShiftState, int x, int y) {
      log.push_back(name + " up " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x) + "," +
                    std::to_string(y));
    };
    c.OnClick = [this, name](TControl &) { log.push_back(name + " click"); };
    c.OnDblClick = [this, name](TControl &) { log.push_back(name + " dblclick"); };
    c.OnMouseEnter = [this, name](TControl &) { log.push_back(name + " enter"); };
    c.OnMouseLeave = [this, name](TControl &) { log.push_back(name + " leave"); };
  }
  // Returns the log and leaves it empty, so each check sees only what happened since the previous
  // Take.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

// A 100x60 form with a covering x 10..39 and b covering x 50..79, both at y 10..39, and an
// 11-pixel gap of bare form between them.
struct TwoControls : ::testing::Test {
  TForm form;
  // Declared after form, so the form they are given as parent is already built and is destroyed
  // after them.
  TControl a{&form}, b{&form};
  THeadlessBackend backend{form};
  TRecorder rec;
  void SetUp() override {
    form.SetClientSize(100, 60);
    a.SetBounds(10, 10, 30, 30);
    b.SetBounds(50, 10, 30, 30);
    form.AttachWindow(&backend);
    rec.Watch(a, "a");
    rec.Watch(b, "b");
  }
  // Detaches before the members are destroyed, so the backend stops feeding the form first.
  void TearDown() override { form.DetachWindow(); }
  using TLog = std::vector<std::string>;
};

// Logged as 0 for the left button and 1 for the right, through static_cast<int>.
constexpr TMouseButton L = TMouseButton::mbLeft;
constexpr TMouseButton R = TMouseButton::mbRight;

} // namespace

// The press at 15,15 is a's 5,5. The move to 60,20 gives "a leave" but, under capture, still
// reaches a as 50,10, and b hears nothing. After release the same move reaches b as 10,10 (60-50,
// 20-10).
TEST_F(TwoControls, PressedControlKeepsTheMouseUntilRelease) {
  form.HandleMouseDown(L, 0, 15, 15);
  form.HandleMouseMove(0, 60, 20);   // over b
  form.HandleMouseMove(0, -40, 200); // outside the form
  form.HandleMouseUp(L, 0, -40, 200);
  EXPECT_EQ(rec.Take(),
            (TLog{"a enter", "a down 0 5,5", "a leave", "a move 50,10", "a move -50,190", "a up 0 -50,190"}));
  EXPECT_EQ(form.CaptureControl(), nullptr);
  form.HandleMouseMove(0, 60, 20);
  EXPECT_EQ(rec.Take(), (TLog{"b enter", "b move 10,10"}));
}

// A release at 16,16 is still inside a, so it clicks. The right press only logs down and up.
// Advance(1000) keeps the third press from being a double click. Its release at x 45 lies past a's
// right edge at 39, so it does not click.
TEST_F(TwoControls, ClickNeedsLeftPressAndReleaseInside) {
  form.HandleMouseDown(L, 0, 15, 15);
  form.HandleMouseUp(L, 0, 16, 16);
  form.HandleMouseDown(R, 0, 15, 15);
  form.HandleMouseUp(R, 0, 15, 15);
  backend.Advance(1000);
  form.HandleMouseDown(L, 0, 15, 15);
  form.HandleMouseUp(L, 0, 45, 15); // released outside a
  const TLog log = rec.Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "a click"), 1);
  EXPECT_EQ(log[2], "a up 0 6,6");
  EXPECT_EQ(log[3], "a click"); // after the release
  EXPECT_EQ(log[5], "a up 1 5,5");
}

// The second press comes 200 ms later and 2 pixels away. It logs "a dblclick" before its own down,
// which carries ssDouble.
TEST_F(TwoControls, SecondQuickPressIsADoubleClick) {
  form.HandleMouseDown(L, 0, 15, 15);
  form.HandleMouseUp(L, 0, 15, 15);
  backend.Advance(200);
  form.HandleMouseDown(L, 0, 17, 14);
  form.HandleMouseUp(L, 0, 17, 14);
  EXPECT_EQ(rec.Take(), (TLog{"a enter", "a down 0 5,5", "a up 0 5,5", "a click", "a dblclick", "a down 0 double 7,4",
                              "a up 0 7,4"}));
  // A third press is single again; a press after the interval is single too.
  backend.Advance(100);
  // Comes 100 ms after the double click, yet it must count as a single press.
  form.HandleMouseDown(L, 0, 15, 15);
  form.HandleMouseUp(L, 0, 15, 15);
  backend.Advance(form.DoubleClickMs + 1);
  form.HandleMouseDown(L, 0, 15, 15);
  for (const std::string &line : rec.Take())
    EXPECT_EQ(line.find("dbl"), std::string::npos) << line;
}

TEST_F(TwoControls, EnterAndLeaveFollowThePointer) {
  // The point 5,5 lies on the bare form, so no control is told anything.
  form.HandleMouseMove(0, 5, 5); // the form itself
  form.HandleMouseMove(0, 15, 15);
  form.HandleMouseMove(0, 55, 15);
  // The pointer leaving the window is the only thing that makes b lose the mouse here.
  form.HandlePointerLeft();
  EXPECT_EQ(rec.Take(), (TLog{"a enter", "a move 5,5", "a leave", "b enter", "b move 5,5", "b leave"}));
  EXPECT_FALSE(b.MouseInControl());
  // While a holds the capture b is not told; once released, b is.
  form.HandleMouseDown(L, 0, 15, 15);
  form.HandleMouseMove(0, 55, 15);
  EXPECT_FALSE(b.MouseInControl());
  // The release over b does what the move under capture held back: b gains the mouse and a loses
  // it.
  form.HandleMouseUp(L, 0, 55, 15);
  EXPECT_TRUE(b.MouseInControl());
  EXPECT_FALSE(a.MouseInControl());
}

TEST_F(TwoControls, DisabledAndHiddenControlsLetTheMouseThrough) {
  // Created last, so it lies above a in the lookup, as "top down" shows.
  TControl top(&form); // on top of a, same place
  top.SetBounds(10, 10, 30, 30);
  rec.Watch(top, "top");
  form.HandleMouseDown(L, 0, 15, 15);
  form.HandleMouseUp(L, 0, 15, 15);
  // Index 0 is "top enter".
  EXPECT_EQ(rec.Take().at(1), "top down 0 5,5");
  top.SetEnabled(false);
  form.HandleMouseDown(R, 0, 15, 15);
  form.HandleMouseUp(R, 0, 15, 15);
  TLog log = rec.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "a down 1 5,5"), log.end());
  // Enter/leave still see the disabled control on top.
  EXPECT_EQ(form.ControlAtPos({15, 15}, true), &top);
  EXPECT_EQ(form.ControlAtPos({15, 15}, false), &a);
  top.SetVisible(false);
  a.SetVisible(false);
  // With both controls hidden the form itself answers, and a point outside the form gives nullptr.
  EXPECT_EQ(form.ControlAtPos({15, 15}, true), &form);
  EXPECT_EQ(form.ControlAtPos({-1, 15}, true), nullptr);
  top.SetVisible(true);
  top.SetEnabled(true);
  // Puts top beneath a, so a answers the false lookup even with top enabled.
  top.SendToBack();
  a.SetVisible(true);
  EXPECT_EQ(form.ControlAtPos({15, 15}, false), &a);
}

TEST_F(TwoControls, ControlDestroyedByItsOwnHandlerIsForgotten) {
  // A child of b at b's 0,0, so it covers form x 50..59 and y 10..19, where the press at 55,15
  // lands.
  auto *victim = new TControl(&b);
  victim->SetBounds(0, 0, 10, 10);
  victim->OnMouseDown = [victim](TControl &, TMouseButton, TShiftState, int, int) { delete victim; };
  form.HandleMouseDown(L, 0, 55, 15);
  EXPECT_EQ(form.CaptureControl(), nullptr);
  // Neither call may touch the deleted victim.
  form.HandleMouseMove(0, 56, 16);
  form.HandleMouseUp(L, 0, 56, 16);
  EXPECT_TRUE(b.Controls().empty());
  // Destroying a parent orphans its children rather than leaving them dangling.
  auto *parent = new TControl(&form);
  TControl child(parent);
  delete parent;
  EXPECT_EQ(child.Parent(), nullptr);
}

TEST_F(TwoControls, StrayReleaseAndPressOutsideDoNothing) {
  form.HandleMouseUp(L, 0, 15, 15); // no press seen
  // 500,500 is outside the form, so the press gives no control the capture, and the release that
  // follows on a gets neither an up nor a click.
  form.HandleMouseDown(L, 0, 500, 500);
  form.HandleMouseUp(L, 0, 15, 15);
  const TLog log = rec.Take();
  for (const std::string &line : log) {
    EXPECT_EQ(line.find("up"), std::string::npos) << line;
    EXPECT_EQ(line.find("click"), std::string::npos) << line;
  }
}

TEST(Timer, FiresOncePerRoundWhenDueNeverBursting) {
  TForm form;
  THeadlessBackend clock(form);
  form.AttachWindow(&clock);
  TTimer t(&form);
  t.SetInterval(100);
  int ticks = 0;
  t.OnTimer = [&](TTimer &) { ++ticks; };
  clock.Advance(99);
  EXPECT_EQ(ticks, 0);
  clock.Advance(1);
  EXPECT_EQ(ticks, 1);
  // After this late tick the next one comes only 100 ms later (50 + 50) rather than catching up.
  clock.Advance(1000); // a long gap gives one tick, not ten
  EXPECT_EQ(ticks, 2);
  clock.Advance(50);
  EXPECT_EQ(ticks, 2);
  clock.Advance(50);
  EXPECT_EQ(ticks, 3);
  t.SetEnabled(false);
  clock.Advance(500);
  EXPECT_EQ(ticks, 3);
  // After being re-enabled the first tick needs a full 100 ms: 60 is not enough, 100 is.
  t.SetEnabled(true); // counting starts afresh
  clock.Advance(60);
  EXPECT_EQ(ticks, 3);
  clock.Advance(40);
  EXPECT_EQ(ticks, 4);
  // An interval of zero stops the ticks.
  t.SetInterval(0);
  clock.Advance(1000);
  EXPECT_EQ(ticks, 4);
  form.DetachWindow();
}

TEST(Timer, HandlerMayDestroyTimersAndTimersOutliveTheirForm) {
  auto form = std::make_unique<TForm>();
  THeadlessBackend clock(*form);
  form->AttachWindow(&clock);
  auto *self = new TTimer(form.get());
  auto *other = new TTimer(form.get());
  self->SetInterval(10);
  other->SetInterval(10);
  int otherTicks = 0;
  other->OnTimer = [&](TTimer &) { ++otherTicks; };
  self->OnTimer = [&](TTimer &t) {
    delete other;
    other = nullptr;
    delete &t;
  };
  // Both timers are due at the same moment. self was created first and deletes other before other
  // can run.
  clock.Advance(10); // self fires first, destroying both
  EXPECT_EQ(otherTicks, 0);
  TTimer survivor(form.get());
  // survivor is declared after clock, so it is destroyed before it; the form is gone first and
  // leaves survivor without a host.
  form->DetachWindow();
  form.reset();
  EXPECT_EQ(survivor.Host(), nullptr);
  survivor.SetEnabled(true); // harmless without a host
}

} // namespace nimbrel::test
