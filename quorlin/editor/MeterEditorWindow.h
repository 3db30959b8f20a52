#pragma once
// The meter's editor window as the framework holds it: the TFmRMSMeter form
// inside the toolkit's editor-window adapter, which shows it in the host's
// window (or headless) and serves it from the host's idle calls.
#include <memory>

#include "gui/FormEditorWindow.h"
#include "quorlin/editor/QuorlinGUI.h"
#include "vst2/EditorWindow.h"

namespace nimbrel::quorlin {

class TPMModule;

class TMeterEditorWindow final : public vst2::IEditorWindow {
public:
  // Makes the form, not yet tied to a module; throws when its pictures cannot
  // be had.
  TMeterEditorWindow();
  ~TMeterEditorWindow() override;

  TFmRMSMeter &Form() { return *form_; }

  // vst2::IEditorWindow, passed on to the adapter.
  int ClientWidth() const override { return window_.ClientWidth(); }
  int ClientHeight() const override { return window_.ClientHeight(); }
  bool AttachToParent(void *parent, bool headless) override { return window_.AttachToParent(parent, headless); }
  void RequestRepaint() override { window_.RequestRepaint(); }
  void Idle() override { window_.Idle(); }
  std::intptr_t HeadlessRequest(std::int32_t request, std::intptr_t value, void *ptr) override {
    return window_.HeadlessRequest(request, value, ptr);
  }

private:
  static std::unique_ptr<TFmRMSMeter> MakeForm(TFmRMSMeter *&keep);

  TFmRMSMeter *form_ = nullptr; // owned by window_
  gui::TFormEditorWindow window_;
};

// The editor library's factory, which the plug-in's entry hands to the
// module: a window tied to `module`, its refresh timer running. Throws when
// the window's pictures cannot be had.
std::unique_ptr<vst2::IEditorWindow> CreateMeterEditor(TPMModule &module);

} // namespace nimbrel::quorlin
