#include "twirlix/editor/TwirlixEditorWindow.h"

#include <algorithm>
#include <cstring>

#include "twirlix/TwirlixModule.h"
#include "twirlix/editor/SpinEditorRequests.h"

namespace nimbrel::twirlix {
namespace {

std::unique_ptr<TFmTwirlix> MakeForm(TFmTwirlix *&raw) {
  auto form = std::make_unique<TFmTwirlix>();
  raw = form.get();
  return form;
}

} // namespace

TTwirlixEditorWindow::TTwirlixEditorWindow(TTwirlixModule &module)
    : module_(module), form_(nullptr), window_(MakeForm(form_)) {
  form_->Module = &module_;
  // What was accepted before the window opened counts as taken: the window
  // opens on the module's values (read after the generations, so a change
  // accepted in between is taken up at the first tick).
  taken_ = module_.EditorValues();
  form_->ShowModuleState();
  form_->OnSync = [this] { TakeUp(); };
}

TTwirlixEditorWindow::~TTwirlixEditorWindow() = default;

std::intptr_t TTwirlixEditorWindow::HeadlessRequest(std::int32_t request, std::intptr_t value, void *ptr) {
  switch (request) {
  case kSpinRecordWebRequests:
    RecordWebRequests(value != 0);
    return 1;
  case kSpinRecordedWebRequests:
    return CopyRecordedWebRequests(static_cast<char *>(ptr), value);
  case kSpinReadLabel:
    return ReadLabel(value, static_cast<TSpinLabelState *>(ptr));
  case kSpinReadDial:
    if (ptr == nullptr)
      return 0;
    *static_cast<float *>(ptr) = form_->LFOSpeed.Position();
    return 1;
  default:
    return window_.HeadlessRequest(request, value, ptr);
  }
}

// --- Module writes ------------------------------------------------------------

// Written at once, on the editor's thread, inside the handler that accepted
// the value (the module's changes are serialised, so the generation read here
// is that of this value).
void TTwirlixEditorWindow::ShowProcessType(std::int32_t m) {
  taken_.TypeGeneration = module_.EditorValues().TypeGeneration;
  form_->ShowProcessType(m);
}

void TTwirlixEditorWindow::ShowCoefficientCount(std::int32_t n) {
  taken_.CountGeneration = module_.EditorValues().CountGeneration;
  form_->ShowCoefficientCount(n);
}

void TTwirlixEditorWindow::ShowLfoSpeed(float x, float f) {
  taken_.SpeedGeneration = module_.EditorValues().SpeedGeneration;
  form_->ShowLfoSpeed(x, f, true);
}

void TTwirlixEditorWindow::TakeUp() {
  const TSpinEditorValues::TSnapshot now = module_.EditorValues();
  if (now.TypeGeneration != taken_.TypeGeneration) {
    taken_.TypeGeneration = now.TypeGeneration;
    form_->ShowProcessType(now.Type);
  }
  if (now.CountGeneration != taken_.CountGeneration) {
    taken_.CountGeneration = now.CountGeneration;
    form_->ShowCoefficientCount(now.Count);
  }
  if (now.SpeedGeneration != taken_.SpeedGeneration) {
    taken_.SpeedGeneration = now.SpeedGeneration;
    form_->ShowLfoSpeed(now.X, now.F, false);
  }
}

std::intptr_t TTwirlixEditorWindow::ReadLabel(std::intptr_t which, TSpinLabelState *state) {
  if (state == nullptr)
    return 0;
  const gui::TLabel *label = which == kSpinLabelType     ? &form_->LbType
                             : which == kSpinLabelColour ? &form_->LbColour
                             : which == kSpinLabelHz     ? &form_->LbShowHz
                                                         : nullptr;
  if (label == nullptr)
    return 0;
  state->tag = label->Tag;
  const std::size_t n = std::min(label->Caption().size(), sizeof state->caption - 1);
  std::memcpy(state->caption, label->Caption().data(), n);
  state->caption[n] = '\0';
  return 1;
}

// --- Web-page record ----------------------------------------------------------

void TTwirlixEditorWindow::RecordWebRequests(bool on) {
  webRecord_.clear();
  if (!on) {
    form_->WebOpener = nullptr;
    return;
  }
  form_->WebOpener = [this](std::string_view url) {
    if (!platform::IsOpenableWebAddress(url))
      return false;
    if (webRecord_.size() >= static_cast<std::size_t>(kSpinMaxRecordedWebRequests))
      return false;
    webRecord_.emplace_back(url);
    return true;
  };
}

std::intptr_t TTwirlixEditorWindow::CopyRecordedWebRequests(char *buffer, std::intptr_t size) const {
  if (buffer != nullptr && size > 0) {
    std::size_t used = 0;
    const std::size_t capacity = static_cast<std::size_t>(size) - 1; // room for the terminator
    for (const std::string &url : webRecord_) {
      if (used + url.size() + 1 > capacity)
        break;
      std::memcpy(buffer + used, url.data(), url.size());
      used += url.size();
      buffer[used++] = '\n';
    }
    buffer[used] = '\0';
  }
  return static_cast<std::intptr_t>(webRecord_.size());
}

// --- The factory the plug-in's entry gives the module --------------------------

std::unique_ptr<vst2::IEditorWindow> CreateTwirlixEditor(TTwirlixModule &module) {
  return std::make_unique<TTwirlixEditorWindow>(module);
}

} // namespace nimbrel::twirlix
