#pragma once
// The ten spin processing routines, one per process type. Each runs a whole
// block: per frame it reads both input samples, advances the LFO one step,
// feeds one or two phase splitters, multiplies the splitter outputs by the
// LFO's cosine and sine, and mixes the products with the dry input. The
// process type is fixed by which routine runs, never tested per frame.
//
// The work is done chunk by chunk (TSpinScratch::kFrames frames): first the
// splitters run over the whole chunk (both at once where two are used), then
// the LFO, the modulation and the mix run frame by frame. The splitters do not
// depend on the LFO, so the results are those of the frame-by-frame order, bit
// for bit; the splitters' block routines are simply faster than one sample at
// a time.
//
// All input samples of a chunk are read before its outputs are written, so the
// outputs may be the very input buffers. A block of 0 or fewer frames reads and
// writes nothing and leaves the LFO where it is.
//
// The routines know nothing of hosts or threads; they expect both splitters to
// exist and to hold at least one coefficient.
#include <cstdint>

#include "dsp/PhaseHalfPi.h"
#include "twirlix/Lfo.h"

namespace nimbrel::twirlix {

// The routines' working storage for one chunk: the splitters' inputs where
// they are not the host's buffers, and their outputs. "special" feeds the
// first splitter two samples per frame, hence the doubled first arrays.
struct TSpinScratch {
  static constexpr std::int32_t kFrames = 128;
  float input1[2 * kFrames];
  float input2[kFrames];
  float first1[2 * kFrames];
  float second1[2 * kFrames];
  float first2[kFrames];
  float second2[kFrames];
};

// What a routine works on: the two splitters (the module's PhaseSplitter1 and
// PhaseSplitter2), the LFO rotator and its step, and the scratch of the chunk
// in progress.
struct TSpinVoice {
  nimbrel::dsp::TPhaseHalfPi *PhaseSplitter1 = nullptr;
  nimbrel::dsp::TPhaseHalfPi *PhaseSplitter2 = nullptr;
  TLfo lfo;
  TLfoStep step;
  TSpinScratch scratch;
};

// A processing routine: inputs[0], inputs[1] are the left and right input,
// outputs likewise.
using TSpinProcess = void(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                          std::int32_t sampleframes);
using TSpinRoutine = TSpinProcess *;

// The ten routines, declared through their common type.
TSpinProcess VST2ModuleProcessStereoA, VST2ModuleProcessStereoB, VST2ModuleProcessStereoC, VST2ModuleProcessStereoD,
    VST2ModuleProcessMono, VST2ModuleProcessMonoL, VST2ModuleProcessMonoR, VST2ModuleProcessMS,
    VST2ModuleProcessSpecial, VST2ModuleProcessOldOne;

inline constexpr int kFirstProcessType = 1;
inline constexpr int kLastProcessType = 10;
inline constexpr int kMonoProcessType = 5;

// The routine of process type 1..10 ("stereo a" .. "old one"); null otherwise.
TSpinRoutine RoutineOfProcessType(int processType);

} // namespace nimbrel::twirlix
