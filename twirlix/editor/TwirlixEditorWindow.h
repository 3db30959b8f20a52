#pragma once
// The spin editor as the framework sees it: the toolkit's editor-window
// adapter (gui::TFormEditorWindow) with the TFmTwirlix form.
//
// Threads. Controls are touched only on the editor's thread: the thread that
// opened the editor and that serves its idle calls (and the headless
// protocol's render, mouse and clock requests). The module's handlers publish
// what they accept (TSpinEditorValues); the window takes up what it has not
// taken yet, by one route (TakeUp), at two moments:
//  - at the start of each serving round (idle, timer, render, clock): the
//    changes accepted on other threads. Such a write moves the dial silently:
//    the value came from the host, and reporting it back later would no
//    longer be the nested report of a change in progress but a new change of
//    the parameter;
//  - right after a parameter set made on the editor's thread (a press, a
//    drag, or a host that sets parameters on its window thread), as a write
//    made at once: the rounded position is written into the dial, whose
//    change event reaches the module while the set is still in progress, so
//    the re-entered change only reports the rounded speed to the host (the
//    echo).
#include <memory>

#include "gui/FormEditorWindow.h"
#include "twirlix/SpinEditorValues.h"
#include "twirlix/editor/FmTwirlix.h"

namespace nimbrel::twirlix {

class TTwirlixEditorWindow final : public gui::TFormEditorWindow {
public:
  // Builds the form (FormCreate included; its pictures come with the scale
  // the window is given before it is placed), sets its Module and shows the
  // module's current state.
  explicit TTwirlixEditorWindow(TTwirlixModule &module);

  TFmTwirlix &Form() { return form_; }

  // After a parameter set on the editor's thread: TakeUp as a write made at
  // once (the dial echoes it).
  void ShowAcceptedChanges() override { TakeUp(true); }

private:
  // On the editor's thread: shows the values the module accepted that this
  // window has not taken yet; `atOnce` moves the dial with its change event.
  void TakeUp(bool atOnce);

  TTwirlixModule &module_;
  TFmTwirlix &form_;                   // owned by the adapter
  TSpinEditorValues::TSnapshot taken_; // the generations shown so far
};

// The editor library's factory, which the plug-in's entry hands to the module.
std::unique_ptr<plugin::IEditorWindow> CreateTwirlixEditor(TTwirlixModule &module);

} // namespace nimbrel::twirlix
