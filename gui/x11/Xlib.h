#pragma once
// The Xlib functions the X11 backend calls, taken from libX11 when an editor
// first opens rather than linked: a host that loads the plug-in only to scan
// or run it never pays for loading libX11 and the libraries it pulls in, and a
// system without libX11 can still load the plug-in (its editor then does not
// open). A host with X11 windows has libX11 loaded already; the lookup then
// finds that copy.
//
// Thread-safe; libX11 is loaded at most once and kept until the library that
// holds this code is unloaded.
#include <X11/Xlib.h>

namespace nimbrel::gui::xlib {

struct TXlib {
  decltype(&::XOpenDisplay) OpenDisplay;
  decltype(&::XCloseDisplay) CloseDisplay;
  decltype(&::XSync) Sync;
  decltype(&::XFlush) Flush;
  decltype(&::XSetErrorHandler) SetErrorHandler;
  decltype(&::XGetWindowAttributes) GetWindowAttributes;
  decltype(&::XCreateWindow) CreateWindow;
  decltype(&::XDestroyWindow) DestroyWindow;
  decltype(&::XMapWindow) MapWindow;
  decltype(&::XResizeWindow) ResizeWindow;
  decltype(&::XStoreName) StoreName;
  decltype(&::XCreateGC) CreateGC;
  decltype(&::XFreeGC) FreeGC;
  decltype(&::XCreateImage) CreateImage;
  decltype(&::XInitImage) InitImage;
  decltype(&::XPutImage) PutImage;
  decltype(&::XPending) Pending;
  decltype(&::XNextEvent) NextEvent;
  decltype(&::XCheckTypedWindowEvent) CheckTypedWindowEvent;
  decltype(&::XQueryTree) QueryTree; // the LV2 UI finds the window the editor added
  decltype(&::XFree) Free;
  decltype(&::XResourceManagerString) ResourceManagerString; // the desktop's Xft.dpi
};

// The functions, or null when libX11 (or one of them) cannot be found.
const TXlib *Xlib();

} // namespace nimbrel::gui::xlib
