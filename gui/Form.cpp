/*
 * Routes the backend's mouse input through the control tree, paints invalidated areas into the
 * form's buffer and serves hosted timers. Mouse handling shares capture_, hover_, entered_,
 * buttons_ and lastPress_. Each handler first records the pointer with TrackPointer, then
 * SyncHover sends enter and leave, and then the target control is called. Handlers may destroy
 * controls, so ForgetControl nulls every stored pointer into a removed subtree, and TWatch lets a
 * dispatcher notice this after each call. Render paints only dirty_, which InvalidateRect grows.
 */
#include "gui/Form.h"

#include <algorithm>
#include <cstdlib>

#include "gui/Timer.h"
#include "gui/WindowBackend.h"

namespace nimbrel::gui {
namespace {

// True when p is the ancestor itself or lies anywhere below it; a null p gives false.
bool IsWithin(const TControl *p, const TControl *ancestor) {
  for (; p; p = p->Parent())
    if (p == ancestor)
      return true;
  return false;
}

// Later children are tried first, as the topmost. A hit recurses with the point moved into the
// child's coordinates: (50,30) over a child at Left 40, Top 20 becomes (10,10). When no child is
// hit, c itself is the answer.
TControl *Find(TControl *c, TPoint p, bool allowDisabled) {
  const auto &kids = c->Controls();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    TControl *k = *it;
    if (!k->Visible() || (!allowDisabled && !k->Enabled()))
      continue;
    if (k->BoundsRect().Contains(p))
      return Find(k, {p.X - k->Left(), p.Y - k->Top()}, allowDisabled);
  }
  return c;
}

} // namespace

// Registers the address of its own control_ so that ForgetControl can null it; the destructor
// removes that address again.
TForm::TWatch::TWatch(TForm &form, TControl *c) : form_(form), control_(c) { form_.watches_.push_back(&control_); }
TForm::TWatch::~TWatch() {
  auto &w = form_.watches_;
  w.erase(std::remove(w.begin(), w.end(), &control_), w.end());
}

TForm::TForm() { SetColor(clBtnFace); }

TForm::~TForm() {
  for (TTimer *t : timers_)
    t->HostGone();
  timers_.clear();
  window_ = nullptr;
}

void TForm::Sync() {
  if (!OnSync)
    return;
  try {
    OnSync();
  } catch (...) {
    // What the form shows stays as it was until the next round.
  }
}

TControl *TForm::ControlAtPos(TPoint p, bool allowDisabled) {
  if (!ClientRect().Contains(p) || !Visible())
    return nullptr;
  if (!allowDisabled && !Enabled())
    return nullptr;
  return Find(this, p, allowDisabled);
}

void TForm::TrackPointer(int x, int y) {
  const TPoint p{x, y};
  if (ClientRect().Contains(p))
    cursor_ = p;
  else
    cursor_.reset();
  hover_ = ControlAtPos(p, true);
}

void TForm::SyncHover() {
  // While a control holds the capture, only that control may be entered, and only while the
  // pointer is over it; otherwise the control under the pointer is entered.
  TControl *want = capture_ ? (hover_ == capture_ ? capture_ : nullptr) : hover_;
  if (want == entered_)
    return;
  TControl *old = entered_;
  // entered_ is set before MouseLeave runs, so a nested SyncHover from that handler sees the new
  // state. If the handler removes want, or enters another control, MouseEnter is skipped.
  entered_ = want;
  if (old) {
    TWatch keep(*this, want);
    old->MouseLeave();
    if (!keep.Alive())
      return;
  }
  if (want && entered_ == want)
    want->MouseEnter();
}

void TForm::HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TrackPointer(x, y);
  // A fresh press picks its target among enabled controls and starts a new set of held buttons;
  // further buttons join the existing capture.
  if (!capture_) {
    capture_ = ControlAtPos({x, y}, false);
    if (!capture_) {
      SyncHover();
      return;
    }
    buttons_ = 0;
  }
  buttons_ |= ButtonFlag(button);
  SyncHover();
  // The handlers that SyncHover called may have removed the captured control.
  if (!capture_)
    return;
  TWatch target(*this, capture_);
  TControl *c = capture_;
  const TPoint local = c->FormToClient({x, y});
  shift |= buttons_;
  if (button != TMouseButton::mbLeft) {
    c->MouseDown(button, shift, local.X, local.Y);
    return;
  }
  const std::int64_t now = NowMs();
  // Example: a press at 1000 ms on (100,100) followed by one at 1300 ms on (103,98) on the same
  // control is a double. A third press is not, because the previous press was itself a double.
  const bool isDouble = lastPress_.control == c && !lastPress_.wasDouble && now - lastPress_.time <= DoubleClickMs &&
                        std::abs(x - lastPress_.where.X) <= 4 && std::abs(y - lastPress_.where.Y) <= 4;
  lastPress_ = {c, now, {x, y}, isDouble};
  // A double press never ends in a Click.
  clickArmed_ = !isDouble;
  if (isDouble) {
    c->DblClick();
    if (!target.Alive())
      return;
    shift |= ssDouble;
  }
  c->MouseDown(button, shift, local.X, local.Y);
}

void TForm::HandleMouseMove(TShiftState shift, int x, int y) {
  TrackPointer(x, y);
  SyncHover();
  TControl *c = capture_ ? capture_ : ControlAtPos({x, y}, false);
  if (!c)
    return;
  const TPoint local = c->FormToClient({x, y});
  c->MouseMove(shift | buttons_, local.X, local.Y);
}

void TForm::HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TrackPointer(x, y);
  const TShiftState flag = ButtonFlag(button);
  if (!(buttons_ & flag) || !capture_) {
    // A release without its press (pressed elsewhere, or the control is gone).
    buttons_ &= static_cast<TShiftState>(~flag);
    if (!buttons_)
      capture_ = nullptr;
    SyncHover();
    return;
  }
  // With left and right held, releasing right keeps the capture; it ends only when no button is
  // held.
  buttons_ &= static_cast<TShiftState>(~flag);
  TControl *c = capture_;
  TWatch target(*this, c);
  const TPoint local = c->FormToClient({x, y});
  // local is in the control's own coordinates, so a release outside its rectangle gives no Click.
  const bool click = button == TMouseButton::mbLeft && clickArmed_ && c->ClientRect().Contains(local);
  if (button == TMouseButton::mbLeft)
    clickArmed_ = false;
  // Capture ends before SyncHover, so the control now under the pointer can be entered.
  if (!buttons_)
    capture_ = nullptr;
  SyncHover();
  if (!target.Alive())
    return;
  c->MouseUp(button, shift | buttons_, local.X, local.Y);
  if (click && target.Alive())
    c->Click();
}

void TForm::HandlePointerLeft() {
  cursor_.reset();
  hover_ = nullptr;
  SyncHover();
}

void TForm::ForgetControl(TControl *c) {
  if (!c || c == this)
    return;
  // Clears every stored pointer to c or to any control inside it, so a removed subtree is never
  // called again.
  for (TControl **p : {&capture_, &hover_, &entered_, &focused_, &lastPress_.control})
    if (IsWithin(*p, c))
      *p = nullptr;
  for (TControl **w : watches_)
    if (IsWithin(*w, c))
      *w = nullptr;
  if (!capture_)
    buttons_ = 0;
}

void TForm::InvalidateRect(const TRect &formRect) { dirty_ = Union(dirty_, Intersect(formRect, ClientRect())); }

TRect TForm::Render() {
  if (buffer_.Width() != Width() || buffer_.Height() != Height()) {
    buffer_.SetSize(Width(), Height());
    dirty_ = ClientRect();
  }
  if (dirty_.IsEmpty())
    return {};
  const TRect area = dirty_;
  // Cleared before painting, so invalidations made during PaintTree wait for the next Render.
  dirty_ = {};
  buffer_.ResetState();
  buffer_.IntersectClipRect(area);
  PaintTree(buffer_);
  buffer_.ResetState();
  return area;
}

void TForm::Paint(TBitmap32 &canvas) { canvas.FillRect(ClientRect(), Opaque(Color())); }

void TForm::AttachWindow(TWindowBackend *window) {
  window_ = window;
  // Without a window NowMs is 0, so timers are restarted on the window's clock.
  const std::int64_t now = NowMs();
  for (TTimer *t : timers_)
    t->Restart(now);
  InvalidateRect(ClientRect());
}

void TForm::DetachWindow() {
  window_ = nullptr;
  HandlePointerLeft();
}

std::int64_t TForm::NowMs() const { return window_ ? window_->NowMs() : 0; }

void TForm::ServeTimers() {
  // Iterates over a copy because Serve may add or remove timers; a timer removed during the round
  // is skipped.
  const std::vector<TTimer *> snapshot = timers_;
  const std::int64_t now = NowMs();
  for (TTimer *t : snapshot)
    if (std::find(timers_.begin(), timers_.end(), t) != timers_.end())
      t->Serve(now);
}

void TForm::AddTimer(TTimer *t) {
  if (std::find(timers_.begin(), timers_.end(), t) == timers_.end())
    timers_.push_back(t);
}

void TForm::RemoveTimer(TTimer *t) { timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end()); }

} // namespace nimbrel::gui
