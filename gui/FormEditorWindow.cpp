/*
 * Adapts a TForm to the editor-window interface. AttachToParent builds a headless or native
 * backend, gives the form its scale before the window exists, and then attaches the form. Idle and
 * the headless requests drive the form's sync, timers, rendering and presentation through that
 * backend. Scale changes flow from SetHostScale or the backend's callback into ApplyScale. Every
 * outside entry point catches exceptions and answers false or 0.
 */
#include "gui/FormEditorWindow.h"

#include <cstring>

#include "gui/HeadlessBackend.h"
#include "gui/UiScale.h"
#include "plugin/HeadlessEditor.h"

namespace nimbrel::gui {

// A null form is replaced by a plain TForm, so form_ is never null.
TFormEditorWindow::TFormEditorWindow(std::unique_ptr<TForm> form) : form_(std::move(form)) {
  if (!form_)
    form_ = std::make_unique<TForm>();
}

TFormEditorWindow::~TFormEditorWindow() { Detach(); }

void TFormEditorWindow::Detach() {
  if (!backend_)
    return;
  // The form is detached first, while its window still exists, and then the backend is destroyed.
  form_->DetachWindow();
  backend_.reset();
}

bool TFormEditorWindow::AttachToParent(void *parent, bool headless) {
  Detach();
  try {
    std::unique_ptr<TWindowBackend> backend;
    if (headless)
      backend = std::make_unique<THeadlessBackend>(*form_);
    else if (parent)
      backend = CreateNativeBackend(*form_);
    // A non-headless call with a null parent gets no backend and answers false.
    if (!backend)
      return false;
    desktopScale_ = backend->DesktopScale(parent);
    // Runs while backend_ is still null, so the form is laid out at its scale but nothing is
    // presented yet.
    ApplyScale();
    if (!backend->Attach(parent))
      return false;
    backend->OnDesktopScaleChanged = [this](double scale) {
      desktopScale_ = scale;
      ApplyScale();
    };
    backend_ = std::move(backend);
    form_->AttachWindow(backend_.get());
    return true;
  } catch (...) {
    return false;
  }
}

void TFormEditorWindow::SetHostScale(double scale) {
  hostScale_ = scale;
  if (backend_)
    ApplyScale();
}

void TFormEditorWindow::ApplyScale() {
  uiScale_ = ChooseUiScale(hostScale_, desktopScale_);
  // Sizes are compared before and after. Only a change repaints the whole form and, when a backend
  // is attached, presents it at once.
  const int width = form_->Width(), height = form_->Height();
  form_->SetUiScale(uiScale_);
  if (form_->Width() == width && form_->Height() == height)
    return;
  form_->InvalidateRect(form_->ClientRect());
  if (!backend_)
    return;
  // The window takes its new size with the first picture at it, now.
  const TRect dirty = form_->Render();
  if (!dirty.IsEmpty())
    backend_->Present(form_->Buffer(), dirty);
}

void TFormEditorWindow::RequestRepaint() { form_->InvalidateRect(form_->ClientRect()); }

void TFormEditorWindow::Idle() {
  try {
    form_->Sync();
    if (!backend_)
      return;
    backend_->PumpEvents();
    // Checked again after PumpEvents, so timers and rendering run only while a backend is held.
    if (!backend_)
      return;
    form_->ServeTimers();
    const TRect dirty = form_->Render();
    if (!dirty.IsEmpty())
      backend_->Present(form_->Buffer(), dirty);
  } catch (...) {
    // Handlers report nothing to the host.
  }
}

std::intptr_t TFormEditorWindow::HeadlessRequest(std::int32_t request, std::intptr_t value, void *ptr) {
  try {
    switch (request) {
    case plugin::kHeadlessRender:
      return Render(ptr);
    case plugin::kHeadlessMouse:
      return Mouse(ptr);
    case plugin::kHeadlessAdvance:
      return Advance(value);
    default:
      return 0;
    }
  } catch (...) {
    return 0;
  }
}

std::intptr_t TFormEditorWindow::Render(void *ptr) {
  auto *image = static_cast<plugin::THeadlessImage *>(ptr);
  if (!image)
    return 0;
  form_->Sync();
  form_->Render();
  const TBitmap32 &frame = form_->Buffer();
  const std::int64_t capacity = std::int64_t{image->width} * image->height;
  // Capacity is compared in pixels, in 64 bits: a 100x50 buffer (5000 pixels) takes an 80x60 frame
  // (4800 pixels). The frame's size is written back even when it does not fit, so the caller can
  // allocate a buffer and ask again.
  const bool fits = image->pixels && image->width > 0 && image->height > 0 &&
                    capacity >= std::int64_t{frame.Width()} * frame.Height();
  image->width = frame.Width();
  image->height = frame.Height();
  if (!fits || frame.Empty())
    return 0;
  // Copies four bytes per pixel, with rows packed at the frame's width.
  std::memcpy(image->pixels, frame.Bits(), static_cast<std::size_t>(frame.Width()) * frame.Height() * 4);
  return 1;
}

std::intptr_t TFormEditorWindow::Mouse(void *ptr) {
  const auto *m = static_cast<const plugin::THeadlessMouse *>(ptr);
  if (!m || !backend_ || !backend_->IsHeadless())
    return 0;
  TMouseButton button = TMouseButton::mbLeft;
  switch (m->button) {
  case plugin::kButtonLeft:
    button = TMouseButton::mbLeft;
    break;
  case plugin::kButtonRight:
    button = TMouseButton::mbRight;
    break;
  case plugin::kButtonMiddle:
    button = TMouseButton::mbMiddle;
    break;
  // A request with no button is accepted only for a move.
  case plugin::kButtonNone:
    if (m->kind != plugin::kMouseMove)
      return 0;
    break;
  default:
    return 0;
  }
  switch (m->kind) {
  case plugin::kMouseDown:
    form_->HandleMouseDown(button, 0, m->x, m->y);
    break;
  case plugin::kMouseMove:
    form_->HandleMouseMove(0, m->x, m->y);
    break;
  case plugin::kMouseUp:
    form_->HandleMouseUp(button, 0, m->x, m->y);
    break;
  default:
    return 0;
  }
  return 1;
}

std::intptr_t TFormEditorWindow::Advance(std::intptr_t ms) {
  auto *headless = dynamic_cast<THeadlessBackend *>(backend_.get());
  // Needs the headless backend; a negative step answers 0 and leaves the clock unchanged.
  if (!headless || ms < 0)
    return 0;
  headless->Advance(ms);
  return 1;
}

} // namespace nimbrel::gui
