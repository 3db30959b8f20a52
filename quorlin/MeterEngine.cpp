/*
 * Runs one meter routine per audio block and lets the control side choose it. TMeterControl
 * designs the smoothing coefficients, only when the length changes, and publishes them together
 * with the routine through the engine's exchange. ProcessBlock takes that publication up once and
 * dispatches on its routine. The peak and IIR routines load the shared levels, follow them on
 * local copies for the block, store them back, and then call PassChannelsThrough.
 */
#include "quorlin/MeterEngine.h"

#include "quorlin/PassThrough.h"

namespace nimbrel::quorlin {

// The audio thread must never wait on the levels.
static_assert(std::atomic<float>::is_always_lock_free);

// Not measuring overrides the mode: (false, true) gives kNone, (true, true) gives kIIR and (true,
// false) gives kPeak.
TMeterRoutine MeterRoutineFor(bool measuring, bool rmsMode) {
  if (!measuring)
    return TMeterRoutine::kNone;
  return rmsMode ? TMeterRoutine::kIIR : TMeterRoutine::kPeak;
}

TMeterEngine::TMeterEngine(TMeterLevels &levels, TMeterFilterStates &states) : levels_(levels), states_(states) {}

// The settings are taken up once, here, at the start of a block; the routine
// reads the same publication for the whole block.
void TMeterEngine::ProcessBlock(const float *const *inputs, float *const *outputs, std::int32_t sampleFrames) {
  exchange_.TakeUp();
  switch (exchange_.Front().routine) {
  case TMeterRoutine::kNone:
    VST2ModuleProcessNone(inputs, outputs, sampleFrames);
    break;
  case TMeterRoutine::kPeak:
    VST2ModuleProcessPeak(inputs, outputs, sampleFrames);
    break;
  case TMeterRoutine::kIIR:
    VST2ModuleProcessIIR(inputs, outputs, sampleFrames);
    break;
  }
}

void TMeterEngine::VST2ModuleProcessNone(const float *const *inputs, float *const *outputs,
                                         std::int32_t sampleFrames) {
  PassChannelsThrough(inputs, outputs, kMeterChannels, sampleFrames);
}

void TMeterEngine::VST2ModuleProcessPeak(const float *const *inputs, float *const *outputs,
                                         std::int32_t sampleFrames) {
  // The levels are loaded once and stored once per block; the kernel works on plain floats in
  // between.
  float left = levels_[0].load(std::memory_order_relaxed);
  float right = levels_[1].load(std::memory_order_relaxed);
  FollowPeakBlockStereo(inputs[0], inputs[1], sampleFrames, left, right);
  levels_[0].store(left, std::memory_order_relaxed);
  levels_[1].store(right, std::memory_order_relaxed);
  PassChannelsThrough(inputs, outputs, kMeterChannels, sampleFrames);
}

void TMeterEngine::VST2ModuleProcessIIR(const float *const *inputs, float *const *outputs,
                                        std::int32_t sampleFrames) {
  // The coefficients come from the same publication that chose this routine, so they always match
  // it.
  const TIIRCoefficients k = exchange_.Front().coefficients;
  float left = levels_[0].load(std::memory_order_relaxed);
  float right = levels_[1].load(std::memory_order_relaxed);
  FollowSmoothedPeakBlockStereo(inputs[0], inputs[1], sampleFrames, k, states_[0], states_[1], left, right);
  levels_[0].store(left, std::memory_order_relaxed);
  levels_[1].store(right, std::memory_order_relaxed);
  PassChannelsThrough(inputs, outputs, kMeterChannels, sampleFrames);
}

void TMeterControl::Publish(TMeterRoutine routine, std::int32_t smoothingLength) {
  // The design is redone only when the length changes; otherwise master_ keeps the coefficients
  // designed last.
  if (smoothingLength != designedLength_) {
    master_.coefficients = IIRCoefficientsForLength(smoothingLength);
    designedLength_ = smoothingLength;
  }
  master_.routine = routine;
  // Routine and coefficients go out in one publication, so a block never pairs a new routine with
  // the previous coefficients.
  engine_.Exchange().Publish(master_);
}

} // namespace nimbrel::quorlin
