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
  // Makes the form, not yet tied to a module. Its pictures come with the
  // scale it is given before it is placed: placing fails when they cannot be
  // had (the open request then fails).
  TMeterEditorWindow();

  TFmRMSMeter &Form() { return form_; }

private:
  TFmRMSMeter &form_; // owned by the adapter
};

// The editor library's factory, which the plug-in's entry hands to the
// module: a window tied to `module`, its refresh timer running (its pictures
// as above).
std::unique_ptr<plugin::IEditorWindow> CreateMeterEditor(TPMModule &module);

} // namespace nimbrel::quorlin
