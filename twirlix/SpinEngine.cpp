/*
 * Runs the audio side. Each block first takes up the newest published settings and installs
 * changed designs and clear requests by comparing generation counters. It then picks the routine
 * and runs it, or writes silence when a splitter is missing or has no coefficients.
 */
#include "twirlix/SpinEngine.h"

#include <algorithm>

namespace nimbrel::twirlix {

// Starts on the mono routine with default settings in the exchange.
TSpinEngine::TSpinEngine() : routine_(RoutineOfProcessType(kMonoProcessType)), exchange_(TSpinSettings{}) {}

TSpinEngine::~TSpinEngine() = default;

void TSpinEngine::CreateSplitters() {
  for (int k = 0; k < 2; ++k) {
    auto splitter = std::make_unique<nimbrel::dsp::TPhaseHalfPi>();
    splitter->Reserve(kMaxCoefficients);
    splitters_[k] = std::move(splitter);
    // Zeroed counters make the next published design with a nonzero generation install into the
    // new splitter.
    installedDesign_[k] = 0;
    installedClear_[k] = 0;
  }
  voice_.PhaseSplitter1 = splitters_[0].get();
  voice_.PhaseSplitter2 = splitters_[1].get();
}

void TSpinEngine::DestroySplitters() {
  voice_.PhaseSplitter1 = nullptr;
  voice_.PhaseSplitter2 = nullptr;
  splitters_[0].reset();
  splitters_[1].reset();
}

void TSpinEngine::ResetLfo() {
  voice_.step = TLfoStep{};
  voice_.lfo.Reset();
}

void TSpinEngine::InstallDesign(int index, const TSplitterDesign &design) {
  nimbrel::dsp::TPhaseHalfPi *splitter = splitters_[index].get();
  // Counts outside 1..32 are ignored, so nothing is written past the reserved room.
  if (splitter == nullptr || design.count < 1 || design.count > kMaxCoefficients)
    return;
  if (design.designGeneration != installedDesign_[index]) {
    // A new count resizes within the reserved room and clears the sections.
    splitter->SetCoefficients(design.coefficients, design.count);
    installedDesign_[index] = design.designGeneration;
  }
  if (design.clearGeneration != installedClear_[index]) {
    // The count changed at least once since the last block, perhaps back to
    // where it was: the sections start afresh either way.
    splitter->ClearState();
    installedClear_[index] = design.clearGeneration;
  }
}

void TSpinEngine::TakeUpSettings() {
  // Nothing new published: the settings already installed stay.
  if (!exchange_.TakeUp())
    return;
  const TSpinSettings &settings = exchange_.Front();
  InstallDesign(0, settings.splitter[0]);
  InstallDesign(1, settings.splitter[1]);
  // An unknown process type keeps the previous routine and type.
  if (TSpinRoutine routine = RoutineOfProcessType(settings.processType)) {
    routine_ = routine;
    processType_ = settings.processType;
  }
  // Only the step is replaced; the rotator's components run on, so a speed change does not jump
  // the phase.
  voice_.step = settings.lfoStep;
}

bool TSpinEngine::Usable() const {
  // Before the first design the splitters have no coefficients, so blocks are silent.
  for (const auto &splitter : splitters_)
    if (splitter == nullptr || splitter->NumberOfCoefficients() < 1)
      return false;
  return true;
}

void TSpinEngine::ProcessBlock(const float *const *inputs, float *const *outputs, std::int32_t sampleframes) {
  TakeUpSettings();
  if (!Usable()) {
    for (int c = 0; c < 2; ++c)
      std::fill(outputs[c], outputs[c] + std::max(sampleframes, 0), 0.0f);
    return;
  }
  routine_(voice_, inputs, outputs, sampleframes);
}

} // namespace nimbrel::twirlix
