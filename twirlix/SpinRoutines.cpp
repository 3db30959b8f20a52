// The arithmetic between the rounding points is extended; Single() and Double()
// mark the points where each mix rounds by design.
#include "twirlix/SpinRoutines.h"

#include "core/Extended.h"
#include "twirlix/Saturators.h"

namespace nimbrel::twirlix {
namespace {

using ext = nimbrel::extended;

inline float Single(ext v) { return static_cast<float>(v); }
inline double Double(ext v) { return static_cast<double>(v); }

// <p * m>: a splitter output times an LFO factor, rounded to single.
inline float Modulate(float p, double m) { return Single(ext(p) * m); }

using nimbrel::dsp::TPhaseHalfPi;
constexpr std::int32_t kChunk = TSpinScratch::kFrames;

// The splitter outputs of one frame.
struct TPairs {
  float p1, q1, p2, q2;
};

// The chunk loop shared by all routines: `feed` runs the splitters over the
// chunk (left and right input from its first frame, frame count) into the
// scratch; then per frame read L and R, advance the LFO, let `frame` compute
// the two outputs from the frame's index in the chunk, store left then right.
template <bool kSingleSine, class Feed, class Frame>
inline void RunChunks(TSpinVoice &voice, const float *const *inputs, float *const *outputs, std::int32_t sampleframes,
                      Feed feed, Frame frame) {
  if (sampleframes <= 0)
    return;
  const float *inL = inputs[0];
  const float *inR = inputs[1];
  float *outL = outputs[0];
  float *outR = outputs[1];
  for (std::int32_t at = 0, count = 0; at < sampleframes; at += count) {
    count = sampleframes - at < kChunk ? sampleframes - at : kChunk;
    feed(inL + at, inR + at, count);
    for (std::int32_t i = 0; i < count; ++i) {
      const float L = inL[at + i];
      const float R = inR[at + i];
      voice.lfo.Advance<kSingleSine>(voice.step);
      float left, right;
      frame(i, L, R, left, right);
      outL[at + i] = left;
      outR[at + i] = right;
    }
  }
}

// The splitters over the chunk into the scratch: the first gets `in1`, the
// second `in2`, both at once; or the first alone.
inline void FeedBoth(TSpinVoice &voice, const float *in1, const float *in2, std::int32_t count) {
  TSpinScratch &s = voice.scratch;
  TPhaseHalfPi::ProcessBlocks(*voice.PhaseSplitter1, in1, s.first1, s.second1, *voice.PhaseSplitter2, in2, s.first2,
                              s.second2, count);
}

inline void FeedFirst(TSpinVoice &voice, const float *in1, std::int32_t count) {
  TSpinScratch &s = voice.scratch;
  voice.PhaseSplitter1->ProcessBlock(in1, s.first1, s.second1, count);
}

inline TPairs PairsOf(const TSpinScratch &s, std::int32_t i) {
  return {s.first1[i], s.second1[i], s.first2[i], s.second2[i]};
}

// The modulated splitter outputs of one frame; the names are the mixes'.
struct TFourTerms {
  float P1, Q1, P2, Q2;
};

// Both pairs modulated by (m, Sn).
inline TFourTerms Modulated(const TPairs &p, double m, double sn) {
  return {Modulate(p.p1, m), Modulate(p.q1, sn), Modulate(p.p2, m), Modulate(p.q2, sn)};
}

// Frame i's pairs modulated by the LFO's cosine and sine.
inline TFourTerms ModulatedPairs(const TSpinVoice &voice, std::int32_t i) {
  return Modulated(PairsOf(voice.scratch, i), voice.lfo.LfoCos, voice.lfo.LfoSin);
}

// The mixes of the two-splitter types: the two outputs from the four terms and
// the dry inputs. Where a mix brackets a partial sum, that sum is rounded to
// single before the second half is added.
using TMix = void(const TFourTerms &t, float L, float R, float &left, float &right);

// "stereo a" and "special".
inline void MixStereoA(const TFourTerms &t, float L, float R, float &left, float &right) {
  left = Single((ext(Single(ext(t.P1) + t.Q1 + L)) + t.P2 - t.Q2 + R) * ext(0.25));
  right = Single((ext(Single(ext(t.P1) - t.Q1 + L)) + t.P2 + t.Q2 + R) * ext(0.25));
}

// "stereo b", "stereo d" and "m+s".
inline void MixStereoB(const TFourTerms &t, float L, float R, float &left, float &right) {
  left = Single((ext(Single(ext(t.P1) + t.Q1 + L)) + t.P2 + t.Q2 + R) * ext(0.25));
  right = Single((ext(Single(ext(t.P1) - t.Q1 + L)) + t.P2 - t.Q2 + R) * ext(0.25));
}

// "stereo c": each side from its own splitter.
inline void MixStereoC(const TFourTerms &t, float L, float R, float &left, float &right) {
  left = Single((ext(t.P1) + t.Q1 + L) * ext(0.5));
  right = Single((ext(t.P2) - t.Q2 + R) * ext(0.5));
}

// "old one": the right output's partial sum takes R and adds L afterwards.
inline void MixOldOne(const TFourTerms &t, float L, float R, float &left, float &right) {
  left = Single((ext(Single(ext(t.P1) + t.Q1 + L)) + t.P2 + t.Q2 + R) * ext(0.25));
  right = Single((ext(Single(ext(t.P1) - t.Q1 + R)) + t.P2 - t.Q2 + L) * ext(0.25));
}

// The two-splitter types whose pairs the LFO's cosine and sine modulate:
// `feed` fills both splitters, Mix makes the outputs.
template <TMix Mix, class Feed>
inline void RunModulatedPairs(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                              std::int32_t sampleframes, Feed feed) {
  RunChunks<false>(voice, inputs, outputs, sampleframes, feed,
                   [&voice](std::int32_t i, float L, float R, float &left, float &right) {
                     Mix(ModulatedPairs(voice, i), L, R, left, right);
                   });
}

// The feed of the stereo types: L to the first splitter, R to the second.
inline auto FeedLeftRight(TSpinVoice &voice) {
  return [&voice](const float *L, const float *R, std::int32_t n) { FeedBoth(voice, L, R, n); };
}

// A feed of both splitters with a function of each frame's inputs:
// To1(L, R) to the first, To2(L, R) to the second.
using TSplitterInput = float(float L, float R);

template <TSplitterInput To1, TSplitterInput To2> inline auto FeedMapped(TSpinVoice &voice) {
  return [&voice](const float *L, const float *R, std::int32_t n) {
    float *in1 = voice.scratch.input1;
    float *in2 = voice.scratch.input2;
    for (std::int32_t i = 0; i < n; ++i) {
      in1[i] = To1(L[i], R[i]);
      in2[i] = To2(L[i], R[i]);
    }
    FeedBoth(voice, in1, in2, n);
  };
}

// <(L + R) * 0.5> and <(L - R) * 0.5>.
inline float Mid(float L, float R) { return Single((ext(L) + R) * ext(0.5)); }
inline float Side(float L, float R) { return Single((ext(L) - R) * ext(0.5)); }

// The saturated inputs of "old one": RationalClip3(<2.1 * L>), <RationalClip2(<2.2 * R>)>.
inline float SaturatedLeft(float L, float) { return RationalClip3(Single(ext(2.1L) * L)); }
inline float SaturatedRight(float, float R) { return Single(RationalClip2(Single(ext(2.2L) * R))); }

// The one-splitter mix of the mono types: left (P1 + Q1 + dryLeft) / 2, right
// (P1 - Q1 + dryRight) / 2.
inline void MixMono(const TSpinVoice &voice, std::int32_t i, float dryLeft, float dryRight, float &left,
                    float &right) {
  const float P1 = Modulate(voice.scratch.first1[i], voice.lfo.LfoCos);
  const float Q1 = Modulate(voice.scratch.second1[i], voice.lfo.LfoSin);
  left = Single((ext(P1) + Q1 + dryLeft) * ext(0.5));
  right = Single((ext(P1) - Q1 + dryRight) * ext(0.5));
}

} // namespace

void VST2ModuleProcessStereoA(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                              std::int32_t sampleframes) {
  RunModulatedPairs<MixStereoA>(voice, inputs, outputs, sampleframes, FeedLeftRight(voice));
}

void VST2ModuleProcessStereoB(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                              std::int32_t sampleframes) {
  RunModulatedPairs<MixStereoB>(voice, inputs, outputs, sampleframes, FeedLeftRight(voice));
}

void VST2ModuleProcessStereoC(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                              std::int32_t sampleframes) {
  RunModulatedPairs<MixStereoC>(voice, inputs, outputs, sampleframes, FeedLeftRight(voice));
}

// The first factor is the cosine of twice the LFO phase, not the LFO's cosine.
void VST2ModuleProcessStereoD(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                              std::int32_t sampleframes) {
  RunChunks<false>(voice, inputs, outputs, sampleframes, FeedLeftRight(voice),
                   [&voice](std::int32_t i, float L, float R, float &left, float &right) {
                     const ext sn = voice.lfo.LfoSin;
                     const double m = Double(ext(1) - (ext(2) * sn) * sn);
                     MixStereoB(Modulated(PairsOf(voice.scratch, i), m, voice.lfo.LfoSin), L, R, left, right);
                   });
}

void VST2ModuleProcessMono(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                           std::int32_t sampleframes) {
  RunChunks<true>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *L, const float *R, std::int32_t n) {
        float *mid = voice.scratch.input1;
        for (std::int32_t i = 0; i < n; ++i)
          mid[i] = Mid(L[i], R[i]);
        FeedFirst(voice, mid, n);
      },
      [&voice](std::int32_t i, float L, float R, float &left, float &right) {
        MixMono(voice, i, L, R, left, right);
      });
}

void VST2ModuleProcessMonoL(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                            std::int32_t sampleframes) {
  RunChunks<true>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *L, const float *, std::int32_t n) { FeedFirst(voice, L, n); },
      [&voice](std::int32_t i, float L, float, float &left, float &right) { MixMono(voice, i, L, L, left, right); });
}

// The right input feeds the splitter; the left one is the dry term of both outputs.
void VST2ModuleProcessMonoR(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                            std::int32_t sampleframes) {
  RunChunks<true>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *, const float *R, std::int32_t n) { FeedFirst(voice, R, n); },
      [&voice](std::int32_t i, float L, float, float &left, float &right) { MixMono(voice, i, L, L, left, right); });
}

void VST2ModuleProcessMS(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                         std::int32_t sampleframes) {
  RunModulatedPairs<MixStereoB>(voice, inputs, outputs, sampleframes, FeedMapped<Mid, Side>(voice));
}

// The first splitter takes both streams in turn (L, then -R), so each stream
// always meets the same one of its two state sets; the second is not used.
void VST2ModuleProcessSpecial(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                              std::int32_t sampleframes) {
  RunChunks<false>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *L, const float *R, std::int32_t n) {
        float *both = voice.scratch.input1;
        for (std::int32_t i = 0; i < n; ++i) {
          both[2 * i] = L[i];
          both[2 * i + 1] = -R[i];
        }
        FeedFirst(voice, both, 2 * n);
      },
      [&voice](std::int32_t i, float L, float R, float &left, float &right) {
        const TSpinScratch &s = voice.scratch;
        const TPairs p{s.first1[2 * i], s.second1[2 * i], s.first1[2 * i + 1], s.second1[2 * i + 1]};
        MixStereoA(Modulated(p, voice.lfo.LfoCos, voice.lfo.LfoSin), L, R, left, right);
      });
}

// Saturated splitter inputs, dry terms unsaturated.
void VST2ModuleProcessOldOne(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                             std::int32_t sampleframes) {
  RunModulatedPairs<MixOldOne>(voice, inputs, outputs, sampleframes,
                               FeedMapped<SaturatedLeft, SaturatedRight>(voice));
}

TSpinRoutine RoutineOfProcessType(int processType) {
  static constexpr TSpinRoutine kRoutines[] = {
      VST2ModuleProcessStereoA, VST2ModuleProcessStereoB, VST2ModuleProcessStereoC, VST2ModuleProcessStereoD,
      VST2ModuleProcessMono,    VST2ModuleProcessMonoL,   VST2ModuleProcessMonoR,   VST2ModuleProcessMS,
      VST2ModuleProcessSpecial, VST2ModuleProcessOldOne,
  };
  if (processType < kFirstProcessType || processType > kLastProcessType)
    return nullptr;
  return kRoutines[processType - kFirstProcessType];
}

} // namespace nimbrel::twirlix
