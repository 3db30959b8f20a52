#pragma once
// The framework's view of an open editor window. The module framework owns the
// window between the host's open-editor and close-editor requests; it knows
// nothing of how the window draws. The GUI toolkit supplies the implementation
// (a form on the X11, Win32 or headless backend).
#include <cstdint>

namespace nimbrel::plugin {

class IEditorWindow {
public:
  virtual ~IEditorWindow() = default;

  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;

  // Place the window, borderless and visible, at (0, 0) inside the host's window.
  // `parent` is the host's native window (an X11 Window id on Linux, an HWND on
  // Windows), or null on the headless backend. Returns false when no window
  // could be made (no display, say): the framework then frees the form and
  // answers the open request with 0.
  virtual bool AttachToParent(void *parent, bool headless) = 0;

  // The window's own native window (an X11 Window id, an HWND) once attached;
  // 0 headless or without one.
  virtual std::uintptr_t NativeHandle() const { return 0; }

  // The scale the host gives (a factor, 1 = 100 %; 0: none given). Called
  // before AttachToParent and again whenever the host gives another; the
  // window chooses its scale from it, the desktop's and the user's override
  // (gui/UiScale.h) and, while attached, takes a new one at once (its
  // ClientWidth and ClientHeight then tell the new size). Windows that draw
  // at one scale only ignore it.
  virtual void SetHostScale(double scale) { (void)scale; }

  // Mark the whole window for repainting at the next chance.
  virtual void RequestRepaint() = 0;

  // The host's editor-idle call: take up what the module published, serve
  // window events and due timers.
  virtual void Idle() = 0;

  // Right after a parameter set made on the editor's own thread (never inside
  // an application): show what the module's handlers published as a write
  // made at once, which a control may echo (the echo's store meets the
  // re-entry guard). Windows without such controls take it up at their next
  // tick instead.
  virtual void ShowAcceptedChanges() {}

  // Requests of the headless test protocol (HeadlessEditor.h); answer 0 when
  // the request is not understood.
  virtual std::intptr_t HeadlessRequest(std::int32_t request, std::intptr_t value, void *ptr) = 0;
};

} // namespace nimbrel::plugin
