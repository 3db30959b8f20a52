#pragma once
// The spin editor as the framework sees it: the toolkit's editor-window
// adapter (gui::TFormEditorWindow) with the TFmTwirlix form, and the view the
// module writes into at once (ITwirlixEditorView).
//
// Threads. Controls are touched only on the editor's thread: the thread that
// opened the editor and that serves its idle calls (and the headless
// protocol's render, mouse and clock requests).
//  - A change the module accepts on the editor's thread (a press, a drag, or a
//    host that sets parameters on its window thread) is written at once
//    through the view, as the dial's echo needs: the rounded position is
//    written into the dial while the module's change is still in progress, so
//    the re-entered change only reports the rounded speed to the host.
//  - Every accepted change is also published by the module
//    (TSpinEditorValues). At the start of each serving round (idle, timer,
//    render, clock) the window takes up what it has not taken yet: the changes
//    accepted on other threads. Such a write moves the dial silently: the
//    value came from the host, and reporting it back later would no longer be
//    the nested report of a change in progress but a new change of the
//    parameter. A change written at once counts as taken, so an older value
//    never overwrites a newer one.
#include <memory>

#include "gui/FormEditorWindow.h"
#include "twirlix/SpinEditorValues.h"
#include "twirlix/TwirlixEditorView.h"
#include "twirlix/editor/FmTwirlix.h"

namespace nimbrel::twirlix {

class TTwirlixEditorWindow final : public gui::TFormEditorWindow, public ITwirlixEditorView {
public:
  // Builds the form (FormCreate included), sets its Module and shows the
  // module's current state.
  explicit TTwirlixEditorWindow(TTwirlixModule &module);

  TFmTwirlix &Form() { return form_; }

  // ITwirlixEditorView
  void ShowProcessType(std::int32_t m) override;
  void ShowCoefficientCount(std::int32_t n) override;
  void ShowLfoSpeed(float x, float f) override;

private:
  // On the editor's thread, at the start of a serving round: shows the values
  // the module accepted that this window has not taken yet.
  void TakeUp();

  TTwirlixModule &module_;
  TFmTwirlix &form_; // owned by the adapter
  TSpinEditorValues::TSnapshot taken_; // the generations shown so far
};

// The editor library's factory, which the plug-in's entry hands to the module.
std::unique_ptr<vst2::IEditorWindow> CreateTwirlixEditor(TTwirlixModule &module);

} // namespace nimbrel::twirlix
