/*
 * Block versions of the meter's peak follower and smoothed peak follower, each run under a
 * full-precision guard. Each copies the caller's levels and filter states into locals and steps
 * them sample by sample with FollowPeak and SmoothSample. It writes them back flushed only once,
 * at the end, so tiny values are cleared once per block rather than once per sample.
 */
#include "quorlin/Measuring.h"

#include "core/FpuGuard.h"

namespace nimbrel::quorlin {

TIIRCoefficients IIRCoefficientsForLength(std::int32_t length) {
  const nimbrel::TPrecisionGuard extendedPrecision;
  const nimbrel::extended l = length;
  TIIRCoefficients k;
  // Example: length 3 gives c = 2/4 = 0.5 and g = 0.5; length 1 gives c = 0 and g = 1, so the
  // filter passes each sample straight through.
  k.FIIRCoefficient = static_cast<float>((l - 1) / (l + 1));
  // g is formed from the already rounded c, not from the extended quotient; this is what makes c +
  // g come to 1.
  k.FIIRGain = static_cast<float>(1.0 - static_cast<double>(k.FIIRCoefficient));
  return k;
}

float FollowPeakBlock(const float *samples, std::int32_t count, float level) {
  const nimbrel::TPrecisionGuard extendedPrecision;
  if (samples == nullptr)
    return level;
  if (count <= 0)
    return level;
  for (std::int32_t i = 0; i < count; ++i)
    level = FollowPeak(level, samples[i]);
  return FlushedTiny(level);
}

void FollowSmoothedPeakBlock(const float *samples, std::int32_t count, TIIRCoefficients k, float &state,
                             float &level) {
  const nimbrel::TPrecisionGuard extendedPrecision;
  if (samples == nullptr)
    return;
  float y = state;
  float peak = level;
  for (std::int32_t i = 0; i < count; ++i) {
    y = SmoothSample(y, samples[i], k);
    peak = FollowPeak(peak, y);
  }
  // With count <= 0 the loop did not run, and this return leaves the caller's state and level
  // untouched and unflushed.
  if (count <= 0)
    return;
  state = FlushedTiny(y);
  level = FlushedTiny(peak);
}

void FollowPeakBlockStereo(const float *left, const float *right, std::int32_t count, float &leftLevel,
                           float &rightLevel) {
  const nimbrel::TPrecisionGuard extendedPrecision;
  if (left == nullptr || right == nullptr)
    return;
  float l = leftLevel, r = rightLevel;
  for (std::int32_t i = 0; i < count; ++i) {
    l = FollowPeak(l, left[i]);
    r = FollowPeak(r, right[i]);
  }
  if (count <= 0)
    return;
  leftLevel = FlushedTiny(l);
  rightLevel = FlushedTiny(r);
}

void FollowSmoothedPeakBlockStereo(const float *left, const float *right, std::int32_t count, TIIRCoefficients k,
                                   float &leftState, float &rightState, float &leftLevel, float &rightLevel) {
  const nimbrel::TPrecisionGuard extendedPrecision;
  if (left == nullptr || right == nullptr)
    return;
  float yl = leftState, yr = rightState;
  float l = leftLevel, r = rightLevel;
  for (std::int32_t i = 0; i < count; ++i) {
    yl = SmoothSample(yl, left[i], k);
    yr = SmoothSample(yr, right[i], k);
    l = FollowPeak(l, yl);
    r = FollowPeak(r, yr);
  }
  if (count <= 0)
    return;
  leftState = FlushedTiny(yl);
  rightState = FlushedTiny(yr);
  leftLevel = FlushedTiny(l);
  rightLevel = FlushedTiny(r);
}

} // namespace nimbrel::quorlin
