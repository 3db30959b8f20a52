// The splitter's block routines.
//
// Over a chunk of m samples the splitter is a set of streams: section i turns
// its input stream (the sample stream for section 0, the stream delayed by one
// for section 1, section i-2's output stream from section 2 on) into its output
// stream by
//     out[k] = double((in[k] + out[k-2]) * a[i] - in[k-2]),
// where the values at k-2 < 0 are the section's state of the matching phase
// (its output and input at the last call with that phase). Samples k and k+1
// belong to the two state sets, so each section holds two independent chains,
// and sections 2j and 2j+1 (the two cascades) do not depend on each other.
//
// A group of up to eight sections (of each splitter, when two run together)
// runs over the whole chunk in one loop: the chains of the group overlap in the
// processor, which the one-sample-at-a-time routine cannot do. Every value is
// computed by the same expression as in the per-sample routine
// (dsp/SplitterArithmetic.h).
//
// The state arrays stay the truth between chunks: each group copies its
// sections' states into the two leading slots of its buffers and writes the
// last two values of each stream back. For sections from 2 on the input state
// of section i is always equal to the output state of section i-2 (every call
// sets X[i] := Y[i-2] after updating Y[i-2]; clearing zeroes both), so the
// leading slots of section i-2's output buffer serve as section i's input state.
#include "dsp/PhaseHalfPi.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "dsp/SplitterArithmetic.h"

namespace nimbrel::dsp {

class TBlockRun {
public:
  static constexpr std::ptrdiff_t kLength = TPhaseHalfPi::kBufferLength;

  // One splitter's view for one chunk.
  struct TLane {
    TPhaseHalfPi *splitter;
    const double *a;
    int32_t count;
    int32_t phase; // the phase of the chunk's first sample
    double *x[2];  // state arrays by phase
    double *y[2];
    double *input[2];  // sample 0 of the inputs of sections 0 and 1
    double *region[2]; // sample 0 of the first buffer of each output region
  };

  static TLane LaneOf(TPhaseHalfPi &s) {
    TLane lane{};
    lane.splitter = &s;
    lane.a = s.CoefficientData();
    lane.count = s.NumberOfCoefficients();
    lane.phase = s.phase_;
    for (int32_t p = 0; p < 2; ++p) {
      lane.x[p] = s.StageInputData(p);
      lane.y[p] = s.StageOutputData(p);
      lane.input[p] = s.scratch_.input[p] + 2;
      lane.region[p] = s.scratch_.region[p][0] + 2;
    }
    return lane;
  }

  // A group of S sections over m samples, in every lane. `in[l]` are the input
  // streams of the group's first two sections; the group's outputs go to
  // consecutive buffers from `out[l]`, and sections from the third on read the
  // group's own outputs. First: the group holds sections 0 and 1 (offset).
  //
  // The group's levels (pairs of sections, one per cascade) run skewed: in
  // step t, level j computes sample t - j * kSkew. A level's input was then
  // computed kSkew steps earlier, so no value of a step waits for another value
  // of the same step, and the processor overlaps them all.
  static constexpr int32_t kSkew = 2;

  template <int S, bool First, int Lanes>
  static void Group(const double *const (&in)[Lanes][2], double *const (&out)[Lanes], const double (&a)[Lanes][S],
                    extended offset, int32_t m) {
    constexpr int32_t kSpan = ((S + 1) / 2 - 1) * kSkew;
    const auto all = [&]<int... I>(std::integer_sequence<int, I...>, int32_t t) {
      (GroupStep<I, S, First, Lanes>(in, out, a, offset, t - (I / 2) * kSkew), ...);
    };
    const auto some = [&]<int... I>(std::integer_sequence<int, I...>, int32_t t) {
      (GroupStepWithin<I, S, First, Lanes>(in, out, a, offset, t - (I / 2) * kSkew, m), ...);
    };
    constexpr auto sections = std::make_integer_sequence<int, S>{};
    const int32_t end = m + kSpan;
    int32_t t = 0;
    for (; t < kSpan && t < end; ++t)
      some(sections, t);
    for (; t < m; ++t)
      all(sections, t);
    for (; t < end; ++t)
      some(sections, t);
  }

  template <int I, int S, bool First, int Lanes>
  static void GroupStep(const double *const (&in)[Lanes][2], double *const (&out)[Lanes], const double (&a)[Lanes][S],
                        extended offset, int32_t k) {
    [&]<int... L>(std::integer_sequence<int, L...>) { (LaneStep<I, S, First, Lanes, L>(in, out, a, offset, k), ...); }
    (std::make_integer_sequence<int, Lanes>{});
  }

  template <int I, int S, bool First, int Lanes, int L>
  static void LaneStep(const double *const (&in)[Lanes][2], double *const (&out)[Lanes], const double (&a)[Lanes][S],
                       extended offset, int32_t k) {
    const double *source = I < 2 ? in[L][I] : out[L] + (I - 2) * kLength;
    double *target = out[L] + I * kLength;
    if constexpr (First && I < 2)
      target[k] = detail::OffsetSection(source[k], target[k - 2], a[L][I], source[k - 2], offset);
    else
      target[k] = detail::Section(source[k], target[k - 2], a[L][I], source[k - 2]);
  }

  template <int I, int S, bool First, int Lanes>
  static void GroupStepWithin(const double *const (&in)[Lanes][2], double *const (&out)[Lanes],
                              const double (&a)[Lanes][S], extended offset, int32_t k, int32_t m) {
    if (k >= 0 && k < m)
      GroupStep<I, S, First, Lanes>(in, out, a, offset, k);
  }

  template <int S, int Lanes>
  static void DispatchGroup(bool first, const double *const (&in)[Lanes][2], double *const (&out)[Lanes],
                            const TLane (&lanes)[Lanes], int32_t from, extended offset, int32_t m) {
    double a[Lanes][S];
    for (int l = 0; l < Lanes; ++l)
      for (int s = 0; s < S; ++s)
        a[l][s] = lanes[l].a[from + s];
    if (first)
      Group<S, true, Lanes>(in, out, a, offset, m);
    else
      Group<S, false, Lanes>(in, out, a, offset, m);
  }

  template <int Lanes>
  static void RunGroup(int32_t width, bool first, const double *const (&in)[Lanes][2], double *const (&out)[Lanes],
                       const TLane (&lanes)[Lanes], int32_t from, extended offset, int32_t m) {
    static_assert(TPhaseHalfPi::kGroupWidth == 8, "the widths dispatched here");
    switch (width) {
    case 1:
      DispatchGroup<1, Lanes>(first, in, out, lanes, from, offset, m);
      break;
    case 2:
      DispatchGroup<2, Lanes>(first, in, out, lanes, from, offset, m);
      break;
    case 3:
      DispatchGroup<3, Lanes>(first, in, out, lanes, from, offset, m);
      break;
    case 4:
      DispatchGroup<4, Lanes>(first, in, out, lanes, from, offset, m);
      break;
    case 5:
      DispatchGroup<5, Lanes>(first, in, out, lanes, from, offset, m);
      break;
    case 6:
      DispatchGroup<6, Lanes>(first, in, out, lanes, from, offset, m);
      break;
    case 7:
      DispatchGroup<7, Lanes>(first, in, out, lanes, from, offset, m);
      break;
    default:
      DispatchGroup<8, Lanes>(first, in, out, lanes, from, offset, m);
      break;
    }
  }

  // The inputs of sections 0 and 1 for the chunk, with their input states in
  // the leading slots: the samples as the sections see them, and the same
  // stream delayed by one sample (the previous input first).
  static void LoadInputs(const TLane &lane, const float *input, int32_t m) {
    double *in0 = lane.input[0];
    double *in1 = lane.input[1];
    const int32_t p = lane.phase;
    in0[-2] = lane.x[p][0];
    in0[-1] = lane.x[1 - p][0];
    if (lane.count >= 2) {
      in1[-2] = lane.x[p][1];
      in1[-1] = lane.x[1 - p][1];
    }
    for (int32_t k = 0; k < m; ++k)
      in0[k] = detail::SampleValue(input[k]);
    in1[0] = lane.splitter->previousInput_;
    std::copy_n(in0, m - 1, in1 + 1);
  }

  // Writes the states that a group's section `section` leaves (its last value
  // of each phase) back into the state arrays.
  static void StoreState(const TLane &lane, int32_t section, const double *source, const double *target, int32_t m) {
    const int32_t last = (lane.phase + m - 1) & 1;
    lane.x[last][section] = source[m - 1];
    lane.x[1 - last][section] = source[m - 2];
    lane.y[last][section] = target[m - 1];
    lane.y[1 - last][section] = target[m - 2];
  }

  template <int Lanes>
  static void Chunk(const TLane (&lanes)[Lanes], const float *const (&input)[Lanes], float *const (&first)[Lanes],
                    float *const (&second)[Lanes], int32_t m) {
    constexpr int32_t kWidth = TPhaseHalfPi::kGroupWidth;
    const int32_t n = lanes[0].count;
    const extended offset = detail::OffsetForCount(n);
    const double *in[Lanes][2];
    double *out[Lanes];
    const double *last[Lanes][2] = {};
    for (int l = 0; l < Lanes; ++l) {
      LoadInputs(lanes[l], input[l], m);
      in[l][0] = lanes[l].input[0];
      in[l][1] = lanes[l].input[1];
    }
    int region = 0;
    for (int32_t from = 0; from < n; from += kWidth, region ^= 1) {
      const int32_t width = std::min(kWidth, n - from);
      for (int l = 0; l < Lanes; ++l) {
        const TLane &lane = lanes[l];
        out[l] = lane.region[region];
        for (int32_t s = 0; s < width; ++s) {
          out[l][s * kLength - 2] = lane.y[lane.phase][from + s];
          out[l][s * kLength - 1] = lane.y[1 - lane.phase][from + s];
        }
      }
      RunGroup<Lanes>(width, from == 0, in, out, lanes, from, offset, m);
      for (int l = 0; l < Lanes; ++l) {
        for (int32_t s = 0; s < width; ++s) {
          const double *source = s < 2 ? in[l][s] : out[l] + (s - 2) * kLength;
          StoreState(lanes[l], from + s, source, out[l] + s * kLength, m);
        }
        // The last two sections so far feed the next group and, at the end,
        // are the two outputs.
        if (width >= 2) {
          last[l][0] = out[l] + (width - 2) * kLength;
          last[l][1] = out[l] + (width - 1) * kLength;
        } else {
          last[l][0] = last[l][1];
          last[l][1] = out[l];
        }
        in[l][0] = last[l][0];
        in[l][1] = last[l][1];
      }
    }
    for (int l = 0; l < Lanes; ++l) {
      // One section: the second output is the previous input.
      const double *firstStream = n == 1 ? lanes[l].region[0] : last[l][0];
      const double *secondStream = n == 1 ? lanes[l].input[1] : last[l][1];
      for (int32_t k = 0; k < m; ++k) {
        first[l][k] = float(firstStream[k]);
        second[l][k] = float(secondStream[k]);
      }
      TPhaseHalfPi &s = *lanes[l].splitter;
      s.previousInput_ = lanes[l].input[0][m - 1];
      s.phase_ = (lanes[l].phase + m) & 1;
    }
  }
};

void TPhaseHalfPi::ProcessBlock(const float *input, float *first, float *second, int32_t count) {
  if (count <= 0)
    return;
  if (NumberOfCoefficients() <= kLargestCountSampleBySample) {
    // So few sections leave the chunk's set-up and conversions the larger
    // share; the per-sample routine is faster here (and gives silence for a
    // splitter without coefficients).
    for (int32_t k = 0; k < count; ++k)
      ProcessSample(input[k], first[k], second[k]);
    return;
  }
  for (int32_t at = 0, m = 0; at < count; at += m) {
    m = std::min(kBlockChunk, count - at);
    const TBlockRun::TLane lanes[1] = {TBlockRun::LaneOf(*this)};
    const float *const in[1] = {input + at};
    float *const one[1] = {first + at};
    float *const two[1] = {second + at};
    TBlockRun::Chunk<1>(lanes, in, one, two, m);
  }
}

void TPhaseHalfPi::ProcessBlocks(TPhaseHalfPi &one, const float *inputOne, float *firstOne, float *secondOne,
                                 TPhaseHalfPi &two, const float *inputTwo, float *firstTwo, float *secondTwo,
                                 int32_t count) {
  if (count <= 0)
    return;
  const int32_t n = one.NumberOfCoefficients();
  if (&one != &two && n <= kLargestCountSampleBySample && two.NumberOfCoefficients() <= kLargestCountSampleBySample) {
    // Two independent splitters: their samples may interleave.
    for (int32_t k = 0; k < count; ++k) {
      one.ProcessSample(inputOne[k], firstOne[k], secondOne[k]);
      two.ProcessSample(inputTwo[k], firstTwo[k], secondTwo[k]);
    }
    return;
  }
  if (&one == &two || n != two.NumberOfCoefficients() || n <= kLargestCountSampleBySample) {
    one.ProcessBlock(inputOne, firstOne, secondOne, count);
    two.ProcessBlock(inputTwo, firstTwo, secondTwo, count);
    return;
  }
  for (int32_t at = 0, m = 0; at < count; at += m) {
    m = std::min(kBlockChunk, count - at);
    const TBlockRun::TLane lanes[2] = {TBlockRun::LaneOf(one), TBlockRun::LaneOf(two)};
    const float *const in[2] = {inputOne + at, inputTwo + at};
    float *const firsts[2] = {firstOne + at, firstTwo + at};
    float *const seconds[2] = {secondOne + at, secondTwo + at};
    TBlockRun::Chunk<2>(lanes, in, firsts, seconds, m);
  }
}

} // namespace nimbrel::dsp
