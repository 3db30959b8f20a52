/*
 * A window adapter built around a TFmRMSMeter form, and the factory that creates one and attaches
 * it to a module.
 */
#include "quorlin/editor/MeterEditorWindow.h"

namespace nimbrel::quorlin {

// The adapter owns the form, so form_ is bound to it only after the base class has taken the
// pointer.
TMeterEditorWindow::TMeterEditorWindow()
    : gui::TFormEditorWindow(std::make_unique<TFmRMSMeter>(true)), form_(*FormAs<TFmRMSMeter>()) {}

std::unique_ptr<plugin::IEditorWindow> CreateMeterEditor(TPMModule &module) {
  auto window = std::make_unique<TMeterEditorWindow>();
  window->Form().AttachModule(&module);
  return window;
}

} // namespace nimbrel::quorlin
