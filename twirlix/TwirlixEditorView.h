#pragma once
// What the spin module writes into its open editor at once. The editor window
// implements this interface next to vst2::IEditorWindow; the module finds it
// as the open window itself (vst2::TVSTModule::WriteEditorNow), so there is
// nothing to register.
//
// Contract:
//  - The module calls a view only on the editor's own thread, while the editor
//    is open, as the last step of the change handler that accepted the value
//    (the handler has already published it in TSpinEditorValues). Off the
//    editor's thread the module calls nothing: the editor pulls the published
//    values at its next tick and shows them there.
//  - A view writes at once, and a write into the dial raises the dial's change
//    event: the rounded speed goes back into the module while its change is
//    still in progress, where the framework's re-entry guard swallows the
//    store and only the host hears of the rounded value (the echo).
#include <cstdint>

namespace nimbrel::twirlix {

class ITwirlixEditorView {
public:
  virtual ~ITwirlixEditorView() = default;

  // The Process Type handler accepted type m (1..10).
  virtual void ShowProcessType(std::int32_t m) = 0;
  // The Coefficients handler accepted count n (1..16, 24 or 32).
  virtual void ShowCoefficientCount(std::int32_t n) = 0;
  // The LFO speed became x (parameter units, finite, not range-checked), with
  // LFO frequency f in Hz (finite, rounded to single).
  virtual void ShowLfoSpeed(float x, float f) = 0;
};

} // namespace nimbrel::twirlix
