#pragma once
// The editor window the module framework holds between the host's open- and
// close-editor requests: a form together with the backend that shows it.
//
// * AttachToParent picks the backend: headless when asked (tests, snapshots),
//   otherwise the platform's (an X11 child window inside the host's window).
//   A null parent on a real display, no display, or a window that cannot be
//   made answers false. Before the window is made, the form is given its
//   scale (TForm::SetUiScale) as gui/UiScale.h chooses it from the host's
//   (SetHostScale) and the backend's desktop scale; a new host scale, or a
//   new desktop scale the backend reports while open, is applied the same
//   way, and a window whose size changed is shown at its new size at once.
// * Idle (the host's editor-idle call) lets the form take up what changed
//   elsewhere (TForm::OnSync), serves window events and due timers, and shows
//   what was repainted.
// * HeadlessRequest serves the headless protocol (plugin/HeadlessEditor.h):
//   render into the caller's buffer, inject a mouse event, advance the virtual
//   clock. Mouse and clock requests need the headless backend.
//
// Errors raised by handlers during these calls are swallowed: nothing may
// unwind into the host.
//
// Destroying the adapter destroys the window and its display connection first,
// then the form.
//
// A plug-in's editor window is this adapter with its form made by the plug-in
// (it derives from it, adding what ties the form to its module); the
// framework's requests are served here alone.
#include <memory>

#include "gui/Form.h"
#include "gui/WindowBackend.h"
#include "plugin/EditorWindow.h"

namespace nimbrel::gui {

class TFormEditorWindow : public plugin::IEditorWindow {
public:
  explicit TFormEditorWindow(std::unique_ptr<TForm> form);
  ~TFormEditorWindow() override;

  TForm &Form() { return *form_; }
  template <class F> F *FormAs() { return dynamic_cast<F *>(form_.get()); }
  TWindowBackend *Backend() { return backend_.get(); }

  int ClientWidth() const final { return form_->Width(); }
  int ClientHeight() const final { return form_->Height(); }
  bool AttachToParent(void *parent, bool headless) final;
  void SetHostScale(double scale) final;
  // The factor the form was last given (1 before the first).
  double UiScale() const { return uiScale_; }
  std::uintptr_t NativeHandle() const final { return backend_ ? backend_->NativeHandle() : 0; }
  void RequestRepaint() final;
  void Idle() final;
  std::intptr_t HeadlessRequest(std::int32_t request, std::intptr_t value, void *ptr) final;

private:
  void Detach();
  void ApplyScale();
  std::intptr_t Render(void *ptr);
  std::intptr_t Mouse(void *ptr);
  std::intptr_t Advance(std::intptr_t ms);

  std::unique_ptr<TForm> form_;
  std::unique_ptr<TWindowBackend> backend_;
  double hostScale_ = 0.0;
  double desktopScale_ = 0.0;
  double uiScale_ = 1.0;
};

} // namespace nimbrel::gui
