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
// scratch; then per frame read L and R,
// advance the LFO, let `frame` compute the two outputs from the frame's index
// in the chunk, store left then right.
template <bool kSingleSine, class Feed, class Frame>
inline void RunChunks(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                      std::int32_t sampleframes, Feed feed, Frame frame) {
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
      voice.Lfo.Advance<kSingleSine>(voice.Step);
      float left, right;
      frame(i, L, R, left, right);
      outL[at + i] = left;
      outR[at + i] = right;
    }
  }
}

// Feeds for the types with two splitters: the first splitter gets `in1`, the
// second `in2`, both at once.
inline void FeedBoth(TSpinVoice &voice, const float *in1, const float *in2, std::int32_t count) {
  TSpinScratch &s = voice.Scratch;
  TPhaseHalfPi::ProcessBlocks(*voice.PhaseSplitter1, in1, s.First1, s.Second1, *voice.PhaseSplitter2, in2,
                              s.First2, s.Second2, count);
}

inline void FeedFirst(TSpinVoice &voice, const float *in1, std::int32_t count) {
  TSpinScratch &s = voice.Scratch;
  voice.PhaseSplitter1->ProcessBlock(in1, s.First1, s.Second1, count);
}

inline TPairs PairsOf(const TSpinScratch &s, std::int32_t i) {
  return {s.First1[i], s.Second1[i], s.First2[i], s.Second2[i]};
}

// The four-term mixes: the bracketed partial sum is rounded to single before
// the second half is added.
struct TFourTerms {
  float P1, Q1, P2, Q2;
};

// "stereo a" and "special".
inline void MixA(const TFourTerms &t, float L, float R, float &left, float &right) {
  left = Single((ext(Single(ext(t.P1) + t.Q1 + L)) + t.P2 - t.Q2 + R) * ext(0.25));
  right = Single((ext(Single(ext(t.P1) - t.Q1 + L)) + t.P2 + t.Q2 + R) * ext(0.25));
}

// "stereo b", "stereo d" and "m+s".
inline void MixB(const TFourTerms &t, float L, float R, float &left, float &right) {
  left = Single((ext(Single(ext(t.P1) + t.Q1 + L)) + t.P2 + t.Q2 + R) * ext(0.25));
  right = Single((ext(Single(ext(t.P1) - t.Q1 + L)) + t.P2 - t.Q2 + R) * ext(0.25));
}

// Both pairs modulated by (m, Sn).
inline TFourTerms Modulated(const TPairs &p, double m, double sn) {
  return {Modulate(p.p1, m), Modulate(p.q1, sn), Modulate(p.p2, m), Modulate(p.q2, sn)};
}

// The one-splitter mix of the mono types: left (P1 + Q1 + dryLeft) / 2, right
// (P1 - Q1 + dryRight) / 2.
inline void MixMono(const TSpinVoice &voice, std::int32_t i, float dryLeft, float dryRight, float &left,
                    float &right) {
  const float P1 = Modulate(voice.Scratch.First1[i], voice.Lfo.LfoCos);
  const float Q1 = Modulate(voice.Scratch.Second1[i], voice.Lfo.LfoSin);
  left = Single((ext(P1) + Q1 + dryLeft) * ext(0.5));
  right = Single((ext(P1) - Q1 + dryRight) * ext(0.5));
}

} // namespace

void VST2ModuleProcessStereoA(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                              std::int32_t sampleframes) {
  RunChunks<false>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *L, const float *R, std::int32_t n) { FeedBoth(voice, L, R, n); },
      [&voice](std::int32_t i, float L, float R, float &left, float &right) {
        MixA(Modulated(PairsOf(voice.Scratch, i), voice.Lfo.LfoCos, voice.Lfo.LfoSin), L, R, left, right);
      });
}

void VST2ModuleProcessStereoB(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                              std::int32_t sampleframes) {
  RunChunks<false>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *L, const float *R, std::int32_t n) { FeedBoth(voice, L, R, n); },
      [&voice](std::int32_t i, float L, float R, float &left, float &right) {
        MixB(Modulated(PairsOf(voice.Scratch, i), voice.Lfo.LfoCos, voice.Lfo.LfoSin), L, R, left, right);
      });
}

void VST2ModuleProcessStereoC(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                              std::int32_t sampleframes) {
  RunChunks<false>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *L, const float *R, std::int32_t n) { FeedBoth(voice, L, R, n); },
      [&voice](std::int32_t i, float L, float R, float &left, float &right) {
        const TFourTerms t = Modulated(PairsOf(voice.Scratch, i), voice.Lfo.LfoCos, voice.Lfo.LfoSin);
        left = Single((ext(t.P1) + t.Q1 + L) * ext(0.5));
        right = Single((ext(t.P2) - t.Q2 + R) * ext(0.5));
      });
}

void VST2ModuleProcessStereoD(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                              std::int32_t sampleframes) {
  RunChunks<false>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *L, const float *R, std::int32_t n) { FeedBoth(voice, L, R, n); },
      [&voice](std::int32_t i, float L, float R, float &left, float &right) {
        const ext sn = voice.Lfo.LfoSin;
        // The cosine of twice the LFO phase.
        const double m = Double(ext(1) - (ext(2) * sn) * sn);
        MixB(Modulated(PairsOf(voice.Scratch, i), m, voice.Lfo.LfoSin), L, R, left, right);
      });
}

void VST2ModuleProcessMono(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                           std::int32_t sampleframes) {
  RunChunks<true>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *L, const float *R, std::int32_t n) {
        float *mid = voice.Scratch.Input1;
        for (std::int32_t i = 0; i < n; ++i)
          mid[i] = Single((ext(L[i]) + R[i]) * ext(0.5));
        FeedFirst(voice, mid, n);
      },
      [&voice](std::int32_t i, float L, float R, float &left, float &right) { MixMono(voice, i, L, R, left, right); });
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
  RunChunks<false>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *L, const float *R, std::int32_t n) {
        float *mid = voice.Scratch.Input1;
        float *side = voice.Scratch.Input2;
        for (std::int32_t i = 0; i < n; ++i) {
          mid[i] = Single((ext(L[i]) + R[i]) * ext(0.5));
          side[i] = Single((ext(L[i]) - R[i]) * ext(0.5));
        }
        FeedBoth(voice, mid, side, n);
      },
      [&voice](std::int32_t i, float L, float R, float &left, float &right) {
        MixB(Modulated(PairsOf(voice.Scratch, i), voice.Lfo.LfoCos, voice.Lfo.LfoSin), L, R, left, right);
      });
}

// The first splitter takes both streams in turn (L, then -R), so each stream
// always meets the same one of its two state sets; the second is not used.
void VST2ModuleProcessSpecial(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                              std::int32_t sampleframes) {
  RunChunks<false>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *L, const float *R, std::int32_t n) {
        float *both = voice.Scratch.Input1;
        for (std::int32_t i = 0; i < n; ++i) {
          both[2 * i] = L[i];
          both[2 * i + 1] = -R[i];
        }
        FeedFirst(voice, both, 2 * n);
      },
      [&voice](std::int32_t i, float L, float R, float &left, float &right) {
        const TSpinScratch &s = voice.Scratch;
        const TPairs p{s.First1[2 * i], s.Second1[2 * i], s.First1[2 * i + 1], s.Second1[2 * i + 1]};
        MixA(Modulated(p, voice.Lfo.LfoCos, voice.Lfo.LfoSin), L, R, left, right);
      });
}

// Saturated splitter inputs, dry terms unsaturated; the right output's partial
// sum takes R and adds L afterwards.
void VST2ModuleProcessOldOne(TSpinVoice &voice, const float *const *inputs, float *const *outputs,
                             std::int32_t sampleframes) {
  RunChunks<false>(
      voice, inputs, outputs, sampleframes,
      [&voice](const float *L, const float *R, std::int32_t n) {
        float *in1 = voice.Scratch.Input1;
        float *in2 = voice.Scratch.Input2;
        for (std::int32_t i = 0; i < n; ++i) {
          in1[i] = RationalClip3(Single(ext(2.1L) * L[i]));
          in2[i] = Single(RationalClip2(Single(ext(2.2L) * R[i])));
        }
        FeedBoth(voice, in1, in2, n);
      },
      [&voice](std::int32_t i, float L, float R, float &left, float &right) {
        const TFourTerms t = Modulated(PairsOf(voice.Scratch, i), voice.Lfo.LfoCos, voice.Lfo.LfoSin);
        left = Single((ext(Single(ext(t.P1) + t.Q1 + L)) + t.P2 + t.Q2 + R) * ext(0.25));
        right = Single((ext(Single(ext(t.P1) - t.Q1 + R)) + t.P2 - t.Q2 + L) * ext(0.25));
      });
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
