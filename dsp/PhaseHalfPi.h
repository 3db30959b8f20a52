#pragma once
// The polyphase allpass quarter-period phase splitter: one single-precision
// sample in, two out whose phases differ by pi/2 across the band (outside the
// two transition regions next to 0 and half the sample rate).
//
// Sections 0, 2, 4, ... form a cascade driven by the current input; sections
// 1, 3, 5, ... a cascade driven by the previous input. Each section keeps two
// state sets, used on alternate calls (Phase 0 and 1), so that at the full rate
// every section is the allpass (a - z^-2) / (1 - a z^-2). For count 1 and even
// counts `first` leads `second` by a quarter period; for odd counts >= 3 it lags.
//
// The per-sample routine is chosen once whenever the count changes, never per
// sample: count 1 has its own routine, counts 2..8 and 12 are fully unrolled,
// every other count runs the loop over the sections. Each Y[i] is computed in
// extended precision and stored as double; the outputs are rounded to float. A
// 1e-34 offset on the inputs of sections 0 and 1 keeps the states off
// denormals (the double nearest 1e-34 in the one- and two-coefficient
// routines, the extended nearest elsewhere).
//
// Behaviour for inputs the design does not expect:
//  - a count below 1, a null array or a non-finite coefficient is refused, as
//    is a design the designer refuses (TPolyphaseIir2Designer::CanDesign):
//    the setters return false and change nothing (coefficients, state, routine);
//  - a splitter that has never received coefficients writes 0 to both outputs
//    and leaves its state (sections, PreviousInput, Phase) untouched;
//  - a NaN or infinite input sample is processed as 0.0, since a single one
//    would otherwise poison the recursive state for good;
//  - a subnormal input sample is processed as a zero of its sign, as the audio
//    entries' denormals-are-zero mode reads it. Done explicitly, so that the
//    result does not depend on which unit (x87 or SSE) widens the sample.
//    Other finite inputs are processed exactly as the algorithm states.
//
// Block processing: ProcessBlock (one splitter) and ProcessBlocks (two splitters
// at once) give exactly the outputs and leave exactly the state that as many
// ProcessSample calls would, bit for bit. They work stage by stage: for a group
// of sections, all samples of a chunk, so that the two state sets of every
// section, the two cascades and (ProcessBlocks) the two splitters form
// independent dependency chains the processor can overlap. The arithmetic of
// each value and its roundings are those of the per-sample routine.
//
// Real-time use: ProcessSample and the block routines never allocate (the block
// routines work through a fixed chunk of scratch inside the object). Storage
// grows only when a count exceeds the capacity (Reserve, with the strong
// guarantee: on std::bad_alloc nothing observable has changed); after
// Reserve(c), SetCoefficients and SetCoefficientsByTransition for counts up to
// c never allocate. No internal locking: the owner keeps coefficient changes
// and ProcessSample on the same splitter from running at the same time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/PolyphaseFilter.h"

namespace nimbrel::dsp {

class TPhaseHalfPi : public TPolyPhaseFilter {
public:
  TPhaseHalfPi();

  // Installs `count` coefficients; the count becomes NumberOfCoefficients. A
  // new count resizes the arrays (within the capacity, else growing it first),
  // chooses the routine and clears the section states (PreviousInput and Phase
  // keep their values); the same count only replaces the coefficients and the
  // filter carries on with its state. False, changing nothing, for a refused
  // request.
  bool SetCoefficients(const double *values, int32_t count);
  bool SetCoefficients(std::span<const double> values);

  // Designs `count` coefficients for `transition` (TPolyphaseIir2Designer) and
  // installs them as SetCoefficients does. False, changing nothing, for a
  // request the designer refuses.
  bool SetCoefficientsByTransition(int32_t count, double transition);

  // Preallocates every array for up to `capacity` coefficients, keeping the
  // running state. Never shrinks; values below 1 are ignored. May throw
  // std::bad_alloc (strong guarantee).
  void Reserve(int32_t capacity);

  // Filters one sample through the routine chosen for the current count.
  void ProcessSample(float input, float &first, float &second) { (this->*processSample_)(input, first, second); }

  // Filters `count` samples: first[k], second[k] are what the k-th of `count`
  // ProcessSample calls would give, and the state is left as those calls leave
  // it. `input` may be the same array as `first` or `second`. A count of 0 or
  // less does nothing.
  void ProcessBlock(const float *input, float *first, float *second, int32_t count);

  // ProcessBlock for two splitters over `count` samples each, their work
  // interleaved. Equal to one ProcessBlock call per splitter (for the same
  // splitter passed twice: one after the other). Each input may be one of its
  // own splitter's outputs, not one of the other splitter's.
  static void ProcessBlocks(TPhaseHalfPi &one, const float *inputOne, float *firstOne, float *secondOne,
                            TPhaseHalfPi &two, const float *inputTwo, float *firstTwo, float *secondTwo,
                            int32_t count);

  // Samples per chunk of the block routines' scratch; longer blocks run chunk by chunk.
  static constexpr int32_t kBlockChunk = 128;
  // Up to this count the block routines call the per-sample routine in a loop:
  // with one or two sections it is the faster of the two (bench_spin_compare).
  static constexpr int32_t kLargestCountSampleBySample = 2;

  // Sets every element of the four state arrays to 0.0.
  void ClearState();

  double PreviousInput() const { return previousInput_; }
  int32_t Phase() const { return phase_; }
  // Section inputs and outputs of the last call made with `phase` (0 or 1).
  std::span<const double> StageInputs(int32_t phase) const;
  std::span<const double> StageOutputs(int32_t phase) const;

private:
  friend class TBlockRun;

  using TRoutine = void (TPhaseHalfPi::*)(float, float &, float &);

  // Selects the per-sample routine for the current count; run whenever the
  // count changes, never per sample.
  void ChooseProcessRoutine();

  void ProcessNothing(float input, float &first, float &second);
  void ProcessOne(float input, float &first, float &second);
  // Two sections or more: N sections fully unrolled, or for N == kLoop the
  // loop over the current count (the counts without a routine of their own).
  static constexpr int32_t kLoop = 0;
  template <int32_t N> void ProcessCascades(float input, float &first, float &second);

  double *StageInputData(int32_t phase) { return state_.data() + (2 * phase) * stride_; }
  double *StageOutputData(int32_t phase) { return state_.data() + (2 * phase + 1) * stride_; }
  const double *StageInputData(int32_t phase) const { return state_.data() + (2 * phase) * stride_; }
  const double *StageOutputData(int32_t phase) const { return state_.data() + (2 * phase + 1) * stride_; }

  // The block routines' working storage: the inputs of sections 0 and 1, and
  // two regions of section outputs that successive groups of sections write in
  // turn (a group reads the last two outputs of the group before). Each buffer
  // has two leading slots for the state that the chunk's first two samples
  // read: a section's own outputs two samples back and its inputs.
  static constexpr int32_t kGroupWidth = 8;
  static constexpr int32_t kBufferLength = kBlockChunk + 2;
  struct TBlockScratch {
    alignas(64) double input[2][kBufferLength];
    alignas(64) double region[2][kGroupWidth][kBufferLength];
  };

  TRoutine processSample_;
  double previousInput_ = 0.0;
  int32_t phase_ = 0;
  // The four state arrays, in the order inputs of phase 0, outputs of phase 0,
  // inputs of phase 1, outputs of phase 1, each `stride_` (= capacity) long.
  std::vector<double> state_;
  std::ptrdiff_t stride_ = 0;
  TBlockScratch scratch_;
};

} // namespace nimbrel::dsp
