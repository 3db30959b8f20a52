#pragma once
// The meter's editor window as the framework holds it: the toolkit's
// editor-window adapter with the TFmRMSMeter form, which it shows in the
// host's window (or headless) and serves from the host's idle calls.
#include <memory>

#include "gui/FormEditorWindow.h"
#include "quorlin/editor/FmRMSMeter.h"

namespace nimbrel::quorlin {

class TPMModule;

class TMeterEditorWindow final : public gui::TFormEditorWindow {
public:
  // Makes the form, not yet tied to a module; throws when its pictures cannot
  // be had.
  TMeterEditorWindow();

  TFmRMSMeter &Form() { return form_; }

private:
  TFmRMSMeter &form_; // owned by the adapter
};

// The editor library's factory, which the plug-in's entry hands to the
// module: a window tied to `module`, its refresh timer running. Throws when
// the window's pictures cannot be had.
std::unique_ptr<plugin::IEditorWindow> CreateMeterEditor(TPMModule &module);

} // namespace nimbrel::quorlin
