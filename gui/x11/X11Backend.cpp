/*
 * Shows a form's 32-bit frames in a child X11 window on a display connection of its own, and feeds
 * that window's mouse, expose and destroy events back to the form. Attach connects, checks that
 * the parent's visual is TrueColor with 8-bit channels, and makes the window, a GC and an XImage
 * that wraps a pixel vector the impl owns. Present converts the dirty part of a frame into that
 * vector with the visual's channel shifts and puts it. PumpEvents drains the connection's queue
 * without blocking. Each group of requests runs inside an error trap that counts this display's
 * errors instead of passing them on, and Close tears everything down so a later Attach can connect
 * again.
 */
#include "gui/x11/X11Backend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "gui/Form.h"
#include "gui/UiScale.h"
#include "gui/x11/Xlib.h"

namespace nimbrel::gui {
namespace {

// The Xlib functions; only called once Attach has found them (a display and
// everything made on it exist only after that).
const xlib::TXlib &X() { return *xlib::Xlib(); }

// Collects the X errors of one display while a trap is open; errors of other
// connections go to the handler that was installed before.
std::mutex gTrapMutex;
// State shared between TErrorTrap and TrapHandler; it is written only by a trap that holds
// gTrapMutex, so at most one trap is open at a time in the process.
Display *gTrapDisplay = nullptr;
int gTrapErrors = 0;
XErrorHandler gPreviousHandler = nullptr;

// Errors of the trapped display are counted and swallowed; Xlib ignores the returned value. Errors
// of other connections go to the handler that was installed before the trap opened, or are dropped
// when there was none.
int TrapHandler(Display *display, XErrorEvent *event) {
  if (display == gTrapDisplay) {
    ++gTrapErrors;
    return 0;
  }
  return gPreviousHandler ? gPreviousHandler(display, event) : 0;
}

// The lock is the first member, so it is taken before the constructor body swaps the handler.
// std::mutex is not recursive, so a trap must not be opened while another is open on the same
// thread.
class TErrorTrap {
public:
  explicit TErrorTrap(Display *d) : lock_(gTrapMutex), display_(d) {
    // The sync makes errors from requests sent before the trap arrive now, under the old handler,
    // so they are not counted here.
    X().Sync(display_, False);
    gTrapDisplay = display_;
    gTrapErrors = 0;
    gPreviousHandler = X().SetErrorHandler(TrapHandler);
  }
  ~TErrorTrap() {
    // Syncing before the handler is put back makes errors from the last requests in the trap
    // arrive while they are still counted.
    X().Sync(display_, False);
    X().SetErrorHandler(gPreviousHandler);
    gTrapDisplay = nullptr;
  }
  // The sync waits until every request sent so far has been answered. The count runs from the
  // opening of the trap, so once this returns true it stays true.
  bool Failed() {
    X().Sync(display_, False);
    return gTrapErrors > 0;
  }

private:
  std::lock_guard<std::mutex> lock_;
  Display *display_;
};

// Position of the lowest set bit. For example, 0xFF0000 gives 16, and a zero mask gives 32, the
// loop bound.
int LowBit(unsigned long mask) {
  int shift = 0;
  while (shift < 32 && !(mask & (1ul << shift)))
    ++shift;
  return shift;
}

// Only Shift, Control and Mod1 are mapped, with Mod1 taken as Alt; the other modifier and button
// bits in `state` are dropped.
TShiftState ShiftOf(unsigned int state) {
  TShiftState s = 0;
  if (state & ShiftMask)
    s |= ssShift;
  if (state & ControlMask)
    s |= ssCtrl;
  if (state & Mod1Mask)
    s |= ssAlt;
  return s;
}

bool ButtonOf(unsigned int x11Button, TMouseButton &out) {
  switch (x11Button) {
  case Button1:
    out = TMouseButton::mbLeft;
    return true;
  case Button2:
    out = TMouseButton::mbMiddle;
    return true;
  case Button3:
    out = TMouseButton::mbRight;
    return true;
  default:
    return false; // wheel and extra buttons: not used by the editors
  }
}

} // namespace

// Everything made on the connection. `display` is null and `window` 0 while not attached.
// `windowGone` is set once the server reports the window destroyed or a put fails; after that
// Present draws nothing and Close does not destroy the window again.
struct TX11Backend::TImpl {
  explicit TImpl(TForm &f) : form(f) {}
  TForm &form;
  Display *display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual *visual = nullptr;
  int depth = 0;
  // Taken from the parent visual's masks in Attach; until then these fit the layout
  // 0xFF0000/0xFF00/0xFF.
  int redShift = 16, greenShift = 8, blueShift = 0;
  bool windowGone = false;
  // The connection was asked for (by DesktopScale or Attach): one attempt
  // only, so a display that failed once is not waited for again.
  bool connectionTried = false;
  XImage *image = nullptr;

  // Does nothing when already connected, after a failed attempt, or when libX11 could not be
  // loaded. OpenDisplay(nullptr) uses the DISPLAY environment variable; a failed open leaves
  // `display` null and `connectionTried` true.
  void Connect() {
    if (display || connectionTried || !xlib::Xlib())
      return;
    connectionTried = true;
    display = X().OpenDisplay(nullptr);
  }
  // The image's data points into this vector, so it is reassigned only after FreeImage has dropped
  // the image, as MakeImage does.
  std::vector<std::uint32_t> pixels;

  void FreeImage() {
    if (image) {
      // Nulling `data` keeps XDestroyImage from freeing the vector's storage.
      image->data = nullptr; // the pixels are ours
      XDestroyImage(image);
      image = nullptr;
    }
  }

  bool MakeImage(int w, int h) {
    FreeImage();
    // A zero size leaves no image and still succeeds; Present makes one when a frame with a size
    // arrives.
    if (w <= 0 || h <= 0)
      return true;
    // The product is taken in size_t so it cannot overflow int. For example, 800x600 gives 480000
    // pixels and a row of 3200 bytes.
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
    image = X().CreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                            reinterpret_cast<char *>(pixels.data()), static_cast<unsigned>(w),
                            static_cast<unsigned>(h), 32, w * 4);
    if (!image)
      return false;
    // The pixels are written as 32-bit words, so any other server layout for this depth is
    // refused.
    if (image->bits_per_pixel != 32) {
      FreeImage();
      return false;
    }
    // Our pixels are in host order; Xlib swaps when the server differs.
    const std::uint32_t probe = 1;
    // The first byte of a uint32 holding 1 is nonzero only on a little-endian host, which gives
    // LSBFirst. InitImage runs after the change so the image's functions match the new byte order.
    image->byte_order = *reinterpret_cast<const unsigned char *>(&probe) ? LSBFirst : MSBFirst;
    X().InitImage(image);
    return true;
  }

  // The window is destroyed only if the server has not already done so, and the trap absorbs
  // errors if the parent took it down meanwhile. CloseDisplay comes after the trap's scope because
  // the trap's destructor still syncs on the display. Resetting `connectionTried` lets the next
  // Attach or DesktopScale connect again.
  void Close() {
    FreeImage();
    if (display) {
      {
        TErrorTrap trap(display);
        if (window && !windowGone)
          X().DestroyWindow(display, window);
        if (gc)
          X().FreeGC(display, gc);
      }
      X().CloseDisplay(display);
    }
    display = nullptr;
    window = 0;
    gc = nullptr;
    connectionTried = false;
  }
};

TX11Backend::TX11Backend(TForm &form) : impl_(std::make_unique<TImpl>(form)) {}
TX11Backend::~TX11Backend() { impl_->Close(); }

unsigned long TX11Backend::WindowId() const { return impl_->window; }

// Opens the connection if needed and keeps it, so Attach makes the window on the same one;
// `parent` is not used. For example, Xft.dpi 144 gives 1.5. With no connection, no resource string
// or no Xft.dpi entry, GdkScale decides.
double TX11Backend::DesktopScale(void *) {
  TImpl &m = *impl_;
  m.Connect(); // kept for Attach
  if (m.display)
    if (const char *database = X().ResourceManagerString(m.display))
      if (const std::optional<double> dpi = XftDpiOf(database))
        return *dpi / 96.0;
  return GdkScale();
}

// Any earlier window is closed first, and with it the connection, so re-attaching starts from a
// fresh connection.
bool TX11Backend::Attach(void *parent) {
  TImpl &m = *impl_;
  if (m.window)
    m.Close();
  m.windowGone = false;
  const Window parentWindow = static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent));
  // Closing here also drops a connection that DesktopScale may have opened.
  if (!parentWindow || !xlib::Xlib()) {
    m.Close();
    return false;
  }
  m.Connect();
  if (!m.display) {
    // Resetting the flag means a failed connection, even one first tried by DesktopScale, is tried
    // again on the next Attach.
    m.connectionTried = false;
    return false;
  }
  bool ok = false;
  {
    TErrorTrap trap(m.display);
    XWindowAttributes pa{};
    // A bad parent id fails the attributes request, and the trap counts the error. Each channel
    // mask must be exactly 8 contiguous bits. For example, red 0xFF0000 shifted by 16 gives 0xFF
    // and passes, while a 5-bit mask 0xF800 shifted by 11 gives 0x1F and fails. The window takes
    // its depth and visual from the parent, so the parent's visual is the one checked.
    if (X().GetWindowAttributes(m.display, parentWindow, &pa) && !trap.Failed() && pa.visual &&
        pa.visual->c_class == TrueColor && (pa.depth == 24 || pa.depth == 32) &&
        pa.visual->red_mask >> LowBit(pa.visual->red_mask) == 0xFF &&
        pa.visual->green_mask >> LowBit(pa.visual->green_mask) == 0xFF &&
        pa.visual->blue_mask >> LowBit(pa.visual->blue_mask) == 0xFF) {
      m.visual = pa.visual;
      m.depth = pa.depth;
      m.redShift = LowBit(pa.visual->red_mask);
      m.greenShift = LowBit(pa.visual->green_mask);
      m.blueShift = LowBit(pa.visual->blue_mask);
      XSetWindowAttributes attrs{};
      attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                         LeaveWindowMask | StructureNotifyMask;
      // With no background the server does not paint exposed areas before the form redraws them.
      attrs.background_pixmap = None;
      attrs.border_pixel = 0;
      // X rejects zero-sized windows, so the window is at least 1x1; MakeImage still gets the
      // form's own size.
      const int w = std::max(1, m.form.Width()), h = std::max(1, m.form.Height());
      m.window = X().CreateWindow(m.display, parentWindow, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                  0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWEventMask | CWBackPixmap | CWBorderPixel, &attrs);
      if (m.window && !trap.Failed()) {
        m.gc = X().CreateGC(m.display, m.window, 0, nullptr);
        X().StoreName(m.display, m.window, m.form.Caption.c_str());
        X().MapWindow(m.display, m.window);
        // Success needs a GC, no error so far and an image; any failure sends control to Close,
        // which destroys a half-made window.
        ok = m.gc && !trap.Failed() && m.MakeImage(m.form.Width(), m.form.Height());
      }
    }
  }
  if (!ok) {
    m.Close();
    return false;
  }
  X().Flush(m.display);
  return true;
}

// Monotonic milliseconds from an unspecified epoch; only differences between readings mean
// anything.
std::int64_t TX11Backend::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TX11Backend::PumpEvents() {
  TImpl &m = *impl_;
  if (!m.display)
    return;
  // Reads only what is already queued, so it never blocks the host's idle call. Events for any
  // other window are discarded.
  while (m.display && X().Pending(m.display) > 0) {
    XEvent ev;
    X().NextEvent(m.display, &ev);
    if (ev.xany.window != m.window)
      continue;
    TMouseButton button;
    switch (ev.type) {
    case ButtonPress:
      if (ButtonOf(ev.xbutton.button, button))
        m.form.HandleMouseDown(button, ShiftOf(ev.xbutton.state), ev.xbutton.x, ev.xbutton.y);
      break;
    case ButtonRelease:
      if (ButtonOf(ev.xbutton.button, button))
        m.form.HandleMouseUp(button, ShiftOf(ev.xbutton.state), ev.xbutton.x, ev.xbutton.y);
      break;
    case MotionNotify:
      while (X().CheckTypedWindowEvent(m.display, m.window, MotionNotify, &ev)) {
      } // only the latest position matters
      m.form.HandleMouseMove(ShiftOf(ev.xmotion.state), ev.xmotion.x, ev.xmotion.y);
      break;
    case EnterNotify:
      // Entering counts as a move, so hover starts at the point of entry.
      m.form.HandleMouseMove(ShiftOf(ev.xcrossing.state), ev.xcrossing.x, ev.xcrossing.y);
      break;
    case LeaveNotify:
      m.form.HandlePointerLeft();
      break;
    case Expose:
      // X gives an origin and a size, and the form takes edges. For example, x 10 and width 20
      // give left 10 and right 30.
      m.form.InvalidateRect(
          {ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width, ev.xexpose.y + ev.xexpose.height});
      break;
    case DestroyNotify:
      // The id is kept, but Present stops drawing and Close skips destroying the window.
      m.windowGone = true;
      break;
    default:
      break;
    }
  }
}

void TX11Backend::Present(const TBitmap32 &frame, const TRect &dirty) {
  TImpl &m = *impl_;
  // Draws nothing when not connected, when the window is gone or when the frame is empty.
  if (!m.display || m.windowGone || frame.Empty())
    return;
  TErrorTrap trap(m.display);
  TRect area = Intersect(dirty, frame.BoundsRect());
  // When the frame's size differs from the image's, the window is resized to match and the image
  // is rebuilt with zeroed pixels, so the whole frame is drawn. If the rebuild fails the image
  // stays null, and the next Present tries again.
  if (!m.image || m.image->width != frame.Width() || m.image->height != frame.Height()) {
    X().ResizeWindow(m.display, m.window, static_cast<unsigned>(frame.Width()),
                     static_cast<unsigned>(frame.Height()));
    if (!m.MakeImage(frame.Width(), frame.Height()))
      return;
    area = frame.BoundsRect();
  }
  if (area.IsEmpty())
    return;
  // At depth 32 the top byte is set to opaque; at depth 24 the server ignores it.
  const bool alphaByte = m.depth == 32;
  for (int y = area.Top; y < area.Bottom; ++y) {
    const TColor32 *src = frame.ScanLine(y);
    // The row stride is the frame's width, which equals the image's width after the check above.
    std::uint32_t *dst = m.pixels.data() + static_cast<std::size_t>(y) * frame.Width();
    for (int x = area.Left; x < area.Right; ++x) {
      const TColor32 c = src[x];
      std::uint32_t p = (RedOf(c) << m.redShift) | (GreenOf(c) << m.greenShift) | (BlueOf(c) << m.blueShift);
      if (alphaByte)
        p |= 0xFFu << 24; // the window is opaque
      dst[x] = p;
    }
  }
  // The image covers the whole window, so the same offsets serve as source and destination.
  X().PutImage(m.display, m.window, m.gc, m.image, area.Left, area.Top, area.Left, area.Top,
               static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()));
  // An error in this put, for example after the parent destroyed the window, stops all later
  // Presents.
  if (trap.Failed())
    m.windowGone = true;
}

// The factory hands each form an X11 backend.
std::unique_ptr<TWindowBackend> CreateNativeBackend(TForm &form) { return std::make_unique<TX11Backend>(form); }

} // namespace nimbrel::gui
