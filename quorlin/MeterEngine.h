#pragma once
// The meter's engine: its audio side (TMeterEngine) and its control side
// (TMeterControl), as the spin plug-in has its own (twirlix/SpinEngine.h,
// twirlix/SpinControl.h). No host or framework code.
//
// The audio side runs blocks: it takes up the newest published settings once,
// at the start of a block, and runs the routine they name for the whole block
// on that one publication; that take-up is the one place where the routine is
// chosen. The routines work on the levels and the filter states that the
// module owns and hands over at construction: the levels are relaxed atomics
// (the editor reads them at its ticks), loaded into locals at the start of a
// block and stored once at its end, so the per-sample loops touch no atomic;
// the filter states belong to the audio thread alone.
//
// The control side builds the whole settings from what it is given (the
// routine the rule gives, the smoothing length), designs the smoothing
// coefficients when the length has changed, and publishes the whole copy.
//
// Threads: ProcessBlock and the routines run on one audio thread at a time;
// TMeterControl is called one call at a time (the module calls it only inside
// its application, plugin/ThreadModel.h). Neither allocates, locks or calls
// the system.
#include <array>
#include <atomic>
#include <cstdint>

#include "core/TripleBuffer.h"
#include "quorlin/Measuring.h"

namespace nimbrel::quorlin {

inline constexpr std::int32_t kMeterChannels = 2;

// Which routine a block runs.
enum class TMeterRoutine : std::uint8_t { kNone, kPeak, kIIR };

// The meter's settings, as a block takes them up.
struct TMeterSettings {
  TMeterRoutine routine = TMeterRoutine::kNone;
  TIIRCoefficients coefficients{};
};

// The followed level of each channel (any thread reads them) and the smoothing
// filter's state of each channel (the audio thread's alone).
using TMeterLevels = std::array<std::atomic<float>, kMeterChannels>;
using TMeterFilterStates = std::array<float, kMeterChannels>;

// The rule: no measuring while no editor is open; otherwise the smoothed
// follower in RMS mode and the plain one in Peak mode.
TMeterRoutine MeterRoutineFor(bool measuring, bool rmsMode);

class TMeterEngine {
public:
  // Works on `levels` and `states`, which outlive the engine.
  TMeterEngine(TMeterLevels &levels, TMeterFilterStates &states);
  TMeterEngine(const TMeterEngine &) = delete;
  TMeterEngine &operator=(const TMeterEngine &) = delete;

  // The control side's end of the settings exchange (one writer at a time).
  nimbrel::TTripleBuffer<TMeterSettings> &Exchange() { return exchange_; }

  // Takes up the settings, then runs their routine over the block.
  void ProcessBlock(const float *const *inputs, float *const *outputs, std::int32_t sampleFrames);

  // The routines: one block each, both channels present and frames > 0 (the
  // framework's entries have checked). Each passes both channels through
  // unchanged; Peak and IIR follow the levels on the way, IIR with the
  // coefficients of the settings taken up last.
  void VST2ModuleProcessNone(const float *const *inputs, float *const *outputs, std::int32_t sampleFrames);
  void VST2ModuleProcessPeak(const float *const *inputs, float *const *outputs, std::int32_t sampleFrames);
  void VST2ModuleProcessIIR(const float *const *inputs, float *const *outputs, std::int32_t sampleFrames);

private:
  TMeterLevels &levels_;
  TMeterFilterStates &states_;
  nimbrel::TTripleBuffer<TMeterSettings> exchange_{TMeterSettings{}};
};

class TMeterControl {
public:
  explicit TMeterControl(TMeterEngine &engine) : engine_(engine) {}
  TMeterControl(const TMeterControl &) = delete;
  TMeterControl &operator=(const TMeterControl &) = delete;

  // Publishes `routine` with the coefficients of `smoothingLength` (designed
  // again only when the length differs from the last one designed; a length
  // below 1 is the caller's to refuse, see IsValidSmoothingLength).
  void Publish(TMeterRoutine routine, std::int32_t smoothingLength);

private:
  TMeterEngine &engine_;
  TMeterSettings master_;
  std::int32_t designedLength_ = 0;
};

} // namespace nimbrel::quorlin
