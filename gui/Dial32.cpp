/*
 * Implements a dial control that turns a float Position in Min..Max into one frame of a stitched
 * bitmap strip, and turns a pointer's angle back into a value. Each setter clamps or validates its
 * input and then calls SettingsChanged, which requests a repaint. PaintBuffer then uses FrameIndex
 * to pick a frame and copies that slice of the strip into the buffer. A left press starts a drag,
 * each move feeds ValueAtPoint into SetPosition, and release ends the drag. All dials share one
 * hover record: the first dial creates its timer, and the last dial destroyed deletes it.
 */
#include "gui/Dial32.h"

#include <cmath>
#include <limits>
#include <optional>

#include "gui/Errors.h"
#include "gui/Form.h"

namespace nimbrel::gui {

using nimbrel::extended;

namespace {

// Shared by every dial of the process (see the header).
struct THoverState {
  // Created by the first dial that is constructed, and deleted when dialCount falls back to zero.
  TTimer *timer = nullptr;
  int dialCount = 0;
  // The dial whose CheckHover the timer calls; that dial's destructor clears it before the dial
  // goes away.
  TDial32 *hoverDial = nullptr;
};

THoverState &Hover() {
  // A function-local static, so the record is built on first use whatever the order of static
  // initialisation.
  static THoverState state;
  return state;
}

// A bound of the out-of-range message as a whole number: nearest, halves to
// even, within the 32-bit range.
long long WholeBound(extended v) {
  if (std::isnan(v))
    return 0;
  // In the default rounding mode halves go to even, so 2.5 gives 2 and 3.5 gives 4.
  const extended r = std::nearbyint(v);
  // Clamping before the cast keeps the conversion in range: a bound of 1e12 is reported as
  // 2147483647.
  if (r >= 2147483647.0L)
    return 2147483647LL;
  if (r <= -2147483648.0L)
    return -2147483648LL;
  return static_cast<long long>(r);
}

[[noreturn]] void OutOfRange(long long low, long long high) {
  throw EInvalidOperation("Value must be between " + std::to_string(low) + " and " + std::to_string(high));
}

} // namespace

// ---- pointer angles ------------------------------------------------------------------

void TDialPointerAngles::SetStart(int value) {
  if (value < 0 || value > 359)
    throw EGuiError("Start must be 0..359");
  start_ = value;
  Changed();
}

void TDialPointerAngles::SetRange(int value) {
  if (value < 1 || value > 360)
    throw EGuiError("Range must be 1..360");
  range_ = value;
  // Range is stored first so that SetResolution's check against range_ accepts the new value;
  // going from Range 360 to 270 with Resolution 0 raises Resolution to 270 and sends two notices.
  if (resolution_ < range_)
    SetResolution(range_);
  Changed();
}

void TDialPointerAngles::SetResolution(extended value) {
  // The negated form also refuses NaN, since every comparison with NaN is false.
  if (!(value >= 0 && value <= range_))
    throw EGuiError("Resolution must be above 0 and less than " + std::to_string(range_ + 1));
  resolution_ = value;
  Changed();
}

void TDialPointerAngles::AssignTo(TPersistent *dest) const {
  // Writing the fields directly sends one notice instead of three; other targets fall back to the
  // base assignment.
  if (auto *target = dynamic_cast<TDialPointerAngles *>(dest)) {
    target->range_ = range_;
    target->start_ = start_;
    target->resolution_ = resolution_;
    target->Changed();
    return;
  }
  TDialSettings::AssignTo(dest);
}

// ---- the dial ----------------------------------------------------------------------

TDial32::TDial32(TControl *parent) : TCustomPaintBox32(parent) {
  // Keeps the current position and gives a default size of 192 by 192.
  SetBounds(Left(), Top(), 192, 192);
  THoverState &h = Hover();
  if (!h.timer) {
    h.timer = new TTimer(nullptr);
    h.timer->SetEnabled(false);
    h.timer->SetInterval(100);
  }
  ++h.dialCount;
  SetColor(clWindow);
  // The angles object is a member, so this handler cannot outlive the dial it captures.
  pointerAngles_.OnChange = [this](TDialSettings &) { SettingsChanged(); };
  strip_.DrawMode = TDrawMode::dmBlend;
  strip_.Resampler = TResampler::rsBilinear;
}

TDial32::~TDial32() {
  THoverState &h = Hover();
  // Only the hovered dial detaches the timer, by stopping it, dropping its handler and clearing
  // its host.
  if (h.hoverDial == this) {
    h.hoverDial = nullptr;
    if (h.timer) {
      h.timer->SetEnabled(false);
      h.timer->OnTimer = nullptr;
      h.timer->SetHost(nullptr);
    }
  }
  // The last dial deletes the shared timer; a dial created later makes a new one.
  if (--h.dialCount == 0) {
    delete h.timer;
    h.timer = nullptr;
  }
}

TDial32 *TDial32::HoverDial() { return Hover().hoverDial; }
int TDial32::DialCount() { return Hover().dialCount; }
TTimer *TDial32::HoverTimer() { return Hover().timer; }

void TDial32::SettingsChanged() { Invalidate(); }

void TDial32::SetAutoSize(bool value) {
  if (value == autoSize_)
    return;
  autoSize_ = value;
  if (autoSize_)
    SizeToFrame();
  SettingsChanged();
}

void TDial32::SetTransparent(bool value) {
  if (value == transparent_)
    return;
  transparent_ = value;
  SettingsChanged();
}

// Without this check, NaN would pass both clamps and the equality test and be stored.
void TDial32::SetPosition(float value) {
  if (std::isnan(value))
    return;
  if (value < min_)
    value = min_;
  else if (value > max_)
    value = max_;
  // Equality is tested after clamping: with Max 100 and Position already 100, SetPosition(150)
  // raises no OnChange.
  if (value == position_)
    return;
  position_ = value;
  if (!Loading() && OnChange)
    OnChange(*this);
  SettingsChanged();
}

void TDial32::SetMax(float value) {
  if (value == max_)
    return;
  // While loading, Max may drop below Min so that the two can be set in either order; NaN is
  // refused even then. With Min 10.4 the message reads "between 11 and 2147483647".
  if (std::isnan(value) || (value < min_ && !Loading()))
    OutOfRange(WholeBound(static_cast<extended>(min_) + 1), 2147483647LL);
  max_ = value;
  // Position is set directly rather than through SetPosition, so OnChange is not raised.
  if (position_ > max_)
    position_ = max_;
  SettingsChanged();
}

void TDial32::SetMin(float value) {
  if (value == min_)
    return;
  // With Max 100 the message reads "Value must be between -2147483647 and 99".
  if (std::isnan(value) || (value > max_ && !Loading()))
    OutOfRange(-2147483647LL, WholeBound(static_cast<extended>(max_) - 1));
  min_ = value;
  if (position_ < min_)
    position_ = min_;
  SettingsChanged();
}

void TDial32::SetNumGlyphs(int value) {
  if (value == numGlyphs_)
    return;
  numGlyphs_ = value;
  // A different frame count changes the size of one frame, so the control is resized to match.
  SizeToFrame();
  SettingsChanged();
}

void TDial32::SetStitchKind(TStitchKind value) {
  if (value == stitchKind_)
    return;
  stitchKind_ = value;
  SizeToFrame();
  SettingsChanged();
}

void TDial32::SetDialBitmap(const TBitmap32 &bitmap) {
  strip_.Assign(bitmap);
  SizeToFrame();
  SettingsChanged();
}

void TDial32::SetPointerAngles(const TDialPointerAngles &angles) { pointerAngles_.Assign(&angles); }

void TDial32::ColorChanged() { SettingsChanged(); }
void TDial32::FontChanged() { SettingsChanged(); }

// MouseUp returns early on a disabled dial, so the drag is ended here instead.
void TDial32::EnabledChanged() {
  if (!Enabled())
    dragging_ = false;
}

void TDial32::SizeToFrame() {
  // A count of zero or less would divide by zero or give negative sizes, so the size is left as it
  // is.
  if (numGlyphs_ < 1)
    return;
  int w = strip_.Width(), h = strip_.Height();
  // Integer division drops leftover pixels: a strip 1000 pixels wide with 3 frames gives frames
  // 333 wide.
  if (stitchKind_ == skHorizontal)
    w /= numGlyphs_;
  else
    h /= numGlyphs_;
  Buffer().SetSize(w, h);
  SetWidth(w);
  SetHeight(h);
}

int TDial32::FrameIndex() const {
  if (numGlyphs_ < 1)
    return -1;
  // The span is Max + 1 - Min, so Max still falls inside the last frame. With Min 0, Max 100 and
  // 10 glyphs, Position 50 gives 4.95 (frame 4) and Position 100 gives 9.90 (frame 9).
  const extended span = static_cast<extended>(max_) + 1 - static_cast<extended>(min_);
  const extended q = (static_cast<extended>(position_) - static_cast<extended>(min_)) / span * numGlyphs_;
  // Non-finite or negative quotients map to frame 0; quotients at or past NumGlyphs clamp to the
  // last frame.
  if (!std::isfinite(q) || q < 0)
    return 0;
  if (q >= numGlyphs_)
    return numGlyphs_ - 1;
  return static_cast<int>(std::trunc(q));
}

void TDial32::PaintBuffer() {
  TBitmap32 &buffer = Buffer();
  buffer.Font = Font();
  if (transparent_)
    PaintParentBackground(buffer);
  else
    buffer.FillRect(buffer.BoundsRect(), Opaque(Color()));

  const int i = FrameIndex();
  if (i >= 0 && !strip_.Empty()) {
    // 64-bit products keep width times index from overflowing. For a width of 1000 and 3 frames
    // the slices are 0..333, 333..666 and 666..1000, so the last slice takes the remainder.
    const std::int64_t n = numGlyphs_;
    TRect src;
    if (stitchKind_ == skHorizontal) {
      src = {static_cast<int>(std::int64_t{strip_.Width()} * i / n), 0,
             static_cast<int>(std::int64_t{strip_.Width()} * (i + 1) / n), Height()};
    } else {
      src = {0, static_cast<int>(std::int64_t{strip_.Height()} * i / n), Width(),
             static_cast<int>(std::int64_t{strip_.Height()} * (i + 1) / n)};
    }
    // The slice is stretched onto the client rect, using the blend mode and bilinear resampler set
    // in the constructor.
    strip_.DrawTo(buffer, ClientRect(), src);
  }
  if (OnPaint)
    OnPaint(*this, buffer);
}

void TDial32::PaintParentBackground(TBitmap32 &buffer) {
  TControl *parent = Parent();
  if (!parent)
    return;
  // Shifting the origin by the dial's position lets the parent paint in its own coordinates;
  // RestoreState undoes the shift and the clip before the frame is drawn.
  buffer.SaveState();
  buffer.MoveOrigin(-Left(), -Top());
  buffer.IntersectClipRect(parent->ClientRect());
  parent->EraseBackground(buffer);
  parent->Paint(buffer);
  buffer.RestoreState();
}

float TDial32::NormalizeAngle(float angle) {
  if (!std::isfinite(angle))
    return 0; // would never leave the loops
  // Each step passes through extended and back to float: -30 becomes 330, and 725 becomes 5.
  while (angle < 0)
    angle = static_cast<float>(static_cast<extended>(angle) + 360);
  while (angle >= 360)
    angle = static_cast<float>(static_cast<extended>(angle) - 360);
  return angle;
}

float TDial32::ValueAtPoint(int x, int y) const {
  const int cx = Width() / 2, cy = Height() / 2;
  // Screen y grows downward, so atan2(dx, cy - y) measures clockwise from straight up: a point to
  // the right of centre gives 90 degrees.
  const extended radians = std::atan2(static_cast<extended>(x - cx), static_cast<extended>(cy - y));
  const float pointerAngle = static_cast<float>(radians * (180.0L / nimbrel::kPi));
  const float rel = NormalizeAngle(static_cast<float>(static_cast<extended>(pointerAngle) - pointerAngles_.Start()));
  const float span = static_cast<float>(static_cast<extended>(max_) - static_cast<extended>(min_) + 1);
  const float value =
      static_cast<float>(static_cast<extended>(min_) + static_cast<extended>(rel) * static_cast<extended>(span) /
                                                           static_cast<extended>(pointerAngles_.Range()));
  // With Start 0, Range 270, Min 0 and Max 99 the span is 100. A pointer at 135 degrees gives 50;
  // one at 300 degrees gives 111.1, which is past Max, so Position is kept.
  if (value > max_ || value < min_)
    return position_;
  return value;
}

void TDial32::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft || !Enabled())
    return;
  SetFocus();
  dragging_ = true;
  Click();
  TCustomPaintBox32::MouseDown(button, shift, x, y);
}

void TDial32::MouseMove(TShiftState shift, int x, int y) {
  TCustomPaintBox32::MouseMove(shift, x, y);
  // The base class handles the move first, then a drag updates Position, then hover is tracked.
  if (dragging_)
    SetPosition(ValueAtPoint(x, y));
  TrackHover(x, y);
}

void TDial32::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft || !Enabled())
    return;
  dragging_ = false;
  TCustomPaintBox32::MouseUp(button, shift, x, y);
}

void TDial32::TrackHover(int x, int y) {
  THoverState &h = Hover();
  if (h.hoverDial == this)
    return;
  TForm *form = Form();
  // Hover is claimed only when the form finds this dial under the point.
  if (!form || form->ControlAtPos(ClientToForm({x, y}), true) != this)
    return;
  if (h.hoverDial)
    h.hoverDial->MouseLeave();
  if (!form->Active() || !h.timer)
    return;
  // The timer is stopped while its handler and host are swapped, then restarted to poll this dial
  // every 100 ms.
  h.timer->SetEnabled(false);
  h.hoverDial = this;
  h.timer->OnTimer = [this](TTimer &) { CheckHover(); };
  h.timer->SetHost(form);
  h.timer->SetEnabled(true);
  MouseEnter();
}

void TDial32::CheckHover() {
  TForm *form = Form();
  const std::optional<TPoint> cursor = form ? form->CursorPos() : std::nullopt;
  // A missing form, no cursor position, or another control under the cursor each count as leaving.
  if (!cursor || form->ControlAtPos(*cursor, true) != this)
    MouseLeave();
}

} // namespace nimbrel::gui
