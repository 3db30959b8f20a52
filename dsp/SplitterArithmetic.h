#pragma once
// The arithmetic of one splitter section, shared by the per-sample routines and
// the block routines so that both compute every value the same way: the
// section's input plus its own output two samples back, times its coefficient,
// minus its input two samples back, in extended precision, rounded to double.
#include <cfloat>
#include <cmath>

#include "core/Extended.h"

namespace nimbrel::dsp::detail {

using nimbrel::extended;

// The anti-denormal offset on the inputs of sections 0 and 1: the double nearest
// 1e-34 in the one- and two-coefficient routines, the extended nearest elsewhere.
inline constexpr extended kOffsetFromDouble = extended(1e-34);
inline constexpr extended kOffsetExtended = 1e-34L;
inline constexpr extended OffsetForCount(int count) { return count <= 2 ? kOffsetFromDouble : kOffsetExtended; }

// The input sample as the sections see it. A NaN or infinite sample would stay
// in the recursive state for good and is processed as 0.0. A subnormal sample
// becomes a zero of its sign, as denormals-are-zero reads it; spelled out so
// that the value does not depend on whether the compiler widens the sample on
// the x87 unit (exact) or with SSE (flushed under denormals-are-zero).
inline double SampleValue(float input) {
  const float magnitude = std::fabs(input);
  if (magnitude >= FLT_MIN)
    return magnitude <= FLT_MAX ? double(input) : 0.0;
  if (magnitude == 0.0f)
    return double(input);
  return magnitude == magnitude && std::signbit(input) ? -0.0 : 0.0; // NaN gives +0.0
}

// Sections 0 and 1: (input + offset + own) * a - previous input.
inline double OffsetSection(double input, double own, double a, double previous, extended offset) {
  return double((extended(input) + offset + own) * a - previous);
}

// Sections from 2 on: (input + own) * a - previous input.
inline double Section(double input, double own, double a, double previous) {
  return double((extended(input) + own) * a - previous);
}

} // namespace nimbrel::dsp::detail
