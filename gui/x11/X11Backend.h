#pragma once
// The X11 window backend: a child window inside the host's X11 window, with its
// own display connection, showing the form's buffer with XPutImage. Mouse
// presses get X11's implicit grab, so the pressed control keeps receiving moves
// and the release outside the window. Events and timers are served from the
// host's editor-idle calls (no threads of our own); the clock is monotonic.
//
// Attach fails cleanly (false, nothing left open) when there is no display,
// libX11 cannot be loaded (x11/Xlib.h: it is taken at the first Attach, not
// linked), the parent is not a window, or the parent's visual is not 24/32-bit
// TrueColor with 8-bit channels. X errors caused by our requests are trapped
// around each group of requests, so a parent destroyed under us does not end
// the process. Destroying the backend destroys the window and closes the
// connection. MIT-SHM is not used: the frames are small.
//
// The desktop's scale is the server's Xft.dpi resource (the resource
// database the desktop sets on the root window, as XResourceManagerString
// gives it when the connection opens) over 96, else GDK_SCALE; the
// connection opened to read it is the one the window is then made on.
//
// This header is free of X11 types; the window id is an unsigned long.
#include <memory>

#include "gui/WindowBackend.h"

namespace nimbrel::gui {

class TX11Backend final : public TWindowBackend {
public:
  explicit TX11Backend(TForm &form);
  ~TX11Backend() override;

  bool Attach(void *parent) override;
  double DesktopScale(void *parent) override;
  std::int64_t NowMs() const override;
  void PumpEvents() override;
  void Present(const TBitmap32 &frame, const TRect &dirty) override;
  bool IsHeadless() const override { return false; }

  // The child window's id (0 before Attach or after a failed one).
  unsigned long WindowId() const;
  std::uintptr_t NativeHandle() const override { return WindowId(); }

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

} // namespace nimbrel::gui
