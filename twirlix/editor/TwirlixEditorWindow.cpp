#include "twirlix/editor/TwirlixEditorWindow.h"

#include "twirlix/TwirlixModule.h"

namespace nimbrel::twirlix {

TTwirlixEditorWindow::TTwirlixEditorWindow(TTwirlixModule &module)
    : gui::TFormEditorWindow(std::make_unique<TFmTwirlix>(true)), module_(module), form_(*FormAs<TFmTwirlix>()) {
  form_.Module = &module_;
  // What was accepted before the window opened counts as taken: the window
  // opens on the module's values (read after the generations, so a change
  // accepted in between is taken up at the first tick).
  taken_ = module_.EditorValues();
  form_.ShowModuleState();
  form_.OnSync = [this] { TakeUp(false); };
}

void TTwirlixEditorWindow::TakeUp(bool atOnce) {
  const TSpinEditorValues::TSnapshot now = module_.EditorValues();
  if (now.typeGeneration != taken_.typeGeneration) {
    taken_.typeGeneration = now.typeGeneration;
    form_.ShowProcessType(now.type);
  }
  if (now.countGeneration != taken_.countGeneration) {
    taken_.countGeneration = now.countGeneration;
    form_.ShowCoefficientCount(now.count);
  }
  if (now.speedGeneration != taken_.speedGeneration) {
    // Taken before the write: the dial's echo may bring a newer value in,
    // which the next round takes up.
    taken_.speedGeneration = now.speedGeneration;
    form_.ShowLfoSpeed(now.x, now.f, atOnce);
  }
}

// --- The factory the plug-in's entry gives the module --------------------------

std::unique_ptr<plugin::IEditorWindow> CreateTwirlixEditor(TTwirlixModule &module) {
  return std::make_unique<TTwirlixEditorWindow>(module);
}

} // namespace nimbrel::twirlix
