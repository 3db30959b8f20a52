#pragma once
// The arithmetic of one splitter section, shared by the per-sample routines and
// the block routines so that both compute every value the same way: the
// section's input plus its own output two samples back, times its coefficient,
// minus its input two samples back, in extended precision, rounded to double.
#include <bit>
#include <cstdint>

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
// becomes a zero of its sign, as denormals-are-zero reads it. The sample is
// classified by its bits: floating-point compares and widenings of a subnormal
// depend on the unit the compiler picks (x87: exact; SSE: flushed under
// denormals-are-zero), so only a normal sample or a zero is ever widened.
inline double SampleValue(float input) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(input);
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  if (magnitude >= 0x7F800000u) // infinity or NaN
    return 0.0;
  if (magnitude < 0x00800000u) // zero or subnormal
    return (bits >> 31) != 0 ? -0.0 : 0.0;
  return double(input);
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
