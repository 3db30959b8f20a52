#include "quorlin/editor/MeterEditorWindow.h"

namespace nimbrel::quorlin {

std::unique_ptr<TFmRMSMeter> TMeterEditorWindow::MakeForm(TFmRMSMeter *&keep) {
  auto form = std::make_unique<TFmRMSMeter>();
  keep = form.get();
  return form;
}

TMeterEditorWindow::TMeterEditorWindow() : window_(MakeForm(form_)) {}

TMeterEditorWindow::~TMeterEditorWindow() = default;

std::unique_ptr<vst2::IEditorWindow> CreateMeterEditor(TPMModule &module) {
  auto window = std::make_unique<TMeterEditorWindow>();
  window->Form().AttachModule(&module);
  return window;
}

} // namespace nimbrel::quorlin
