/*
 * Loads libX11 at run time with dlopen and fills a table of its function pointers, once, in a
 * function-local static. Xlib() hands out the table only when the library and every listed symbol
 * were found; otherwise it returns null.
 */
#include "gui/x11/Xlib.h"

#include <dlfcn.h>

#include <cstring>

namespace nimbrel::gui::xlib {
namespace {

class TLoadedXlib {
public:
  TLoadedXlib() {
    // When libX11 is already in the process, dlopen returns that copy. RTLD_LOCAL keeps its
    // symbols out of the global namespace.
    handle_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
      return;
    bool all = true;
    // Each symbol is copied byte-wise into its typed pointer, and the static_assert checks that
    // the sizes match. A missing name leaves that entry null and marks the table incomplete.
    const auto take = [&](auto &function, const char *name) {
      void *symbol = dlsym(handle_, name);
      all = all && symbol != nullptr;
      static_assert(sizeof function == sizeof symbol);
      std::memcpy(&function, &symbol, sizeof function);
    };
    take(x_.OpenDisplay, "XOpenDisplay");
    take(x_.CloseDisplay, "XCloseDisplay");
    take(x_.Sync, "XSync");
    take(x_.Flush, "XFlush");
    take(x_.SetErrorHandler, "XSetErrorHandler");
    take(x_.GetWindowAttributes, "XGetWindowAttributes");
    take(x_.CreateWindow, "XCreateWindow");
    take(x_.DestroyWindow, "XDestroyWindow");
    take(x_.MapWindow, "XMapWindow");
    take(x_.ResizeWindow, "XResizeWindow");
    take(x_.StoreName, "XStoreName");
    take(x_.CreateGC, "XCreateGC");
    take(x_.FreeGC, "XFreeGC");
    take(x_.CreateImage, "XCreateImage");
    take(x_.InitImage, "XInitImage");
    take(x_.PutImage, "XPutImage");
    take(x_.Pending, "XPending");
    take(x_.NextEvent, "XNextEvent");
    take(x_.CheckTypedWindowEvent, "XCheckTypedWindowEvent");
    take(x_.QueryTree, "XQueryTree");
    take(x_.Free, "XFree");
    take(x_.ResourceManagerString, "XResourceManagerString");
    complete_ = all;
  }
  ~TLoadedXlib() {
    if (handle_)
      dlclose(handle_);
  }
  TLoadedXlib(const TLoadedXlib &) = delete;
  TLoadedXlib &operator=(const TLoadedXlib &) = delete;

  // A partial table is never handed out.
  const TXlib *Functions() const { return complete_ ? &x_ : nullptr; }

private:
  void *handle_ = nullptr;
  TXlib x_{};
  bool complete_ = false;
};

} // namespace

const TXlib *Xlib() {
  // Initialization of a function-local static is thread-safe, so libX11 is opened at most once.
  // dlclose runs when static objects are destroyed.
  static const TLoadedXlib loaded; // at the first editor; gone with this library
  return loaded.Functions();
}

} // namespace nimbrel::gui::xlib
