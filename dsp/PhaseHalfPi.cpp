/*
 * Splits a signal through a chain of all-pass sections and produces two outputs per sample. The
 * chain is built from a coefficient set that is either given directly or designed from a section
 * count and a transition width. `processSample_` points to a routine picked by the coefficient
 * count, and it starts at `ProcessNothing`, which outputs zeros until coefficients are set.
 * `state_` holds four sets of `stride_` doubles: stage inputs and stage outputs for each of the
 * two phases. `phase_` alternates every sample, so each phase's set advances on every other
 * sample. `Reserve` only grows the storage and keeps the state that is already there.
 */
#include "dsp/PhaseHalfPi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "core/Extended.h"
#include "dsp/PolyPhaseIIR2Designer.h"
#include "dsp/SplitterArithmetic.h"

namespace nimbrel::dsp {

namespace {

using detail::OffsetSection;
using detail::SampleValue;
using nimbrel::extended;

// One section from 2 on: Y[i] := (Y[i-2] + Y[i]) * a[i] - X[i]; X[i] := Y[i-2].
inline void Section(const double *a, double *x, double *y, int32_t i) {
  y[i] = detail::Section(y[i - 2], y[i], a[i], x[i]);
  x[i] = y[i - 2];
}

} // namespace

TPhaseHalfPi::TPhaseHalfPi() : processSample_(&TPhaseHalfPi::ProcessNothing) {}

std::span<const double> TPhaseHalfPi::StageInputs(int32_t phase) const {
  // Any phase other than 0 or 1 gives an empty span; otherwise the span views the first
  // `NumberOfCoefficients()` doubles.
  if (phase != 0 && phase != 1)
    return {};
  return {StageInputData(phase), static_cast<std::size_t>(NumberOfCoefficients())};
}

std::span<const double> TPhaseHalfPi::StageOutputs(int32_t phase) const {
  if (phase != 0 && phase != 1)
    return {};
  return {StageOutputData(phase), static_cast<std::size_t>(NumberOfCoefficients())};
}

void TPhaseHalfPi::Reserve(int32_t capacity) {
  if (capacity <= Capacity())
    return;
  const auto stride = static_cast<std::size_t>(capacity);
  // Refuses sizes where 4 × capacity × `sizeof(double)` would overflow.
  if (stride > std::numeric_limits<std::size_t>::max() / sizeof(double) / 4)
    throw std::bad_alloc();
  // The new storage is built before anything changes, so a throw leaves the old state and stride
  // intact.
  std::vector<double> grown(4 * stride, 0.0);
  ReserveCoefficients(capacity); // may throw: `grown` is simply dropped
  const auto n = static_cast<std::ptrdiff_t>(NumberOfCoefficients());
  // Copies the `n` live values of each of the four sets to their positions at the new stride; with
  // no coefficients there is nothing to copy.
  for (std::ptrdiff_t set = 0; set < 4 && n > 0; ++set)
    std::copy_n(state_.data() + set * stride_, n, grown.data() + set * static_cast<std::ptrdiff_t>(stride));
  state_.swap(grown);
  stride_ = static_cast<std::ptrdiff_t>(stride);
}

bool TPhaseHalfPi::SetCoefficients(const double *values, int32_t count) {
  if (!AcceptableCoefficients(values, count))
    return false;
  // At an unchanged count the routine and the state stay as they are, and only the values are
  // replaced, so a redesign at the same count does not reset the filter.
  if (count != NumberOfCoefficients()) {
    Reserve(count); // the only step that may allocate or throw
    ResizeCoefficients(count);
    ChooseProcessRoutine();
    ClearState();
  }
  CopyCoefficients(values);
  return true;
}

bool TPhaseHalfPi::SetCoefficients(std::span<const double> values) {
  if (values.size() > static_cast<std::size_t>(INT32_MAX))
    return false;
  return SetCoefficients(values.data(), static_cast<int32_t>(values.size()));
}

bool TPhaseHalfPi::SetCoefficientsByTransition(int32_t count, double transition) {
  // A refused request must not grow the storage either, so it is refused
  // before Reserve; the design is then made in the reserved scratch.
  if (!TPolyphaseIir2Designer::CanDesign(count, transition))
    return false;
  Reserve(count); // the only step that may allocate or throw
  return SetCoefficients(Design(count, transition), count);
}

void TPhaseHalfPi::ClearState() {
  const auto n = static_cast<std::ptrdiff_t>(NumberOfCoefficients());
  for (std::ptrdiff_t set = 0; set < 4 && n > 0; ++set)
    std::fill_n(state_.data() + set * stride_, n, 0.0);
}

// Counts 0 to 8 and 12 get their own routine; 9 to 11 and counts above 12 use the loop.
void TPhaseHalfPi::ChooseProcessRoutine() {
  switch (NumberOfCoefficients()) {
  case 0:
    processSample_ = &TPhaseHalfPi::ProcessNothing;
    break;
  case 1:
    processSample_ = &TPhaseHalfPi::ProcessOne;
    break;
  case 2:
    processSample_ = &TPhaseHalfPi::ProcessCascades<2>;
    break;
  case 3:
    processSample_ = &TPhaseHalfPi::ProcessCascades<3>;
    break;
  case 4:
    processSample_ = &TPhaseHalfPi::ProcessCascades<4>;
    break;
  case 5:
    processSample_ = &TPhaseHalfPi::ProcessCascades<5>;
    break;
  case 6:
    processSample_ = &TPhaseHalfPi::ProcessCascades<6>;
    break;
  case 7:
    processSample_ = &TPhaseHalfPi::ProcessCascades<7>;
    break;
  case 8:
    processSample_ = &TPhaseHalfPi::ProcessCascades<8>;
    break;
  case 12:
    processSample_ = &TPhaseHalfPi::ProcessCascades<12>;
    break;
  default:
    processSample_ = &TPhaseHalfPi::ProcessCascades<kLoop>;
    break;
  }
}

void TPhaseHalfPi::ProcessNothing(float, float &first, float &second) {
  first = 0.0f;
  second = 0.0f;
}

// One section on the current input at the current phase. The second output is the previous input,
// delayed by one sample.
void TPhaseHalfPi::ProcessOne(float input, float &first, float &second) {
  const double in = SampleValue(input);
  const double *a = CoefficientData();
  double *x = StageInputData(phase_);
  double *y = StageOutputData(phase_);
  y[0] = OffsetSection(in, y[0], a[0], x[0], detail::kOffsetFromDouble);
  x[0] = in;
  first = float(y[0]);
  second = float(previousInput_);
  previousInput_ = in;
  phase_ = 1 - phase_;
}

// Section 0 takes the current input and section 1 the previous input; each later section takes the
// output of the section two before it.
template <int32_t N> void TPhaseHalfPi::ProcessCascades(float input, float &first, float &second) {
  static_assert(N == kLoop || N >= 2);
  // Of these routines only the one for two sections adds the double offset
  // (the loop runs counts from 9 up).
  constexpr extended offset = N == 2 ? detail::kOffsetFromDouble : detail::kOffsetExtended;
  const int32_t n = N == kLoop ? NumberOfCoefficients() : N;
  const double in = SampleValue(input);
  const double *a = CoefficientData();
  double *x = StageInputData(phase_);
  double *y = StageOutputData(phase_);
  y[0] = OffsetSection(in, y[0], a[0], x[0], offset);
  x[0] = in;
  y[1] = OffsetSection(previousInput_, y[1], a[1], x[1], offset);
  x[1] = previousInput_;
  // Sections 2 .. n-1 in increasing order: expanded at compile time, or looped.
  if constexpr (N == kLoop) {
    for (int32_t i = 2; i < n; ++i)
      Section(a, x, y, i);
  } else {
    [&]<int32_t... I>(std::integer_sequence<int32_t, I...>) { (Section(a, x, y, I + 2), ...); }
    (std::make_integer_sequence<int32_t, N - 2>{});
  }
  // Outputs come from the last two sections: for N = 4 they are `y[2]` and `y[3]`.
  first = float(y[n - 2]);
  second = float(y[n - 1]);
  previousInput_ = in;
  // The phase flips every sample, so each phase's state set advances on every other sample.
  phase_ = 1 - phase_;
}

} // namespace nimbrel::dsp
