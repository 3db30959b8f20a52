#pragma once
// TPMModule: the stereo level meter on the VST 2 framework. It passes both
// channels through unchanged in every state and, while its editor is open,
// follows the level of each channel: the plain peak ("Peak") or the peak of a
// one-pole smoothed copy ("RMS"). With the editor closed it measures nothing.
//
// Routine selection (the rule; the routine is part of the meter's settings):
//   module loaded                      VST2ModuleProcessNone
//   Mode change, no editor             VST2ModuleProcessNone
//   Mode change, editor open           VST2ModuleProcessIIR (RMS) / VST2ModuleProcessPeak
//   editor opened                      by FRMSMode, as above
//   editor closed                      VST2ModuleProcessNone
//
// How a change travels (the framework's model, plugin/ThreadModel.h):
//  - Every change of the settings (the Mode handler, the editor opening and
//    closing, the smoothing length) stores its value (atomics) and asks for
//    the module's application (ApplyModuleChange), which the framework runs
//    one at a time, here or on the thread applying at that moment; it builds
//    the whole settings from the stored state (the routine the rule gives and
//    the smoothing coefficients) and publishes them. The framework runs the
//    one routine ProcessBlock, which takes the settings up once, at the start
//    of each block, and runs the chosen routine for the whole block on that
//    one publication; that is the one place where the routine is chosen.
//  - The levels travel the other way: relaxed atomics, loaded into locals at
//    the start of a block and stored once at its end, so the per-sample loops
//    touch no atomic; the editor reads them at its ticks. FRMSMode is an
//    atomic too: the editor's mode indicator follows it at its ticks. The
//    filter states belong to the audio thread alone.
//
// The editor window comes from a factory given at construction (the editor
// library's CreateMeterEditor, bound by the plug-in's entry); the module's
// library never links the editor library.
//
// Decisions of ours:
//  - The meter keeps the host callback (without asking the host anything, so it
//    loads in any host), so a Mode change made in its editor reaches the host as
//    an automation notice, as every other plug-in's does.
//  - Whether an editor is open is the module's own flag, set by the open
//    handler and cleared by the close handler, each followed by the module's
//    application, which reads it with the mode: the last application always
//    sees both as they ended.
//  - An editor close request with no editor open does nothing but keep (or
//    put) the audio path on VST2ModuleProcessNone.
//  - GetLevel answers 0 for a channel index other than 0 or 1.
//  - SetSmoothingLength ignores lengths below 1 (0 would make c = -1, a filter
//    that never settles, and -1 a division by zero).
//  - A NaN or an infinite sample never becomes a level, nor a filter state
//    (see Measuring.h).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/TripleBuffer.h"
#include "quorlin/Measuring.h"
#include "plugin/Module.h"

namespace nimbrel::quorlin {

// Which routine a block runs.
enum class TMeterRoutine : std::uint8_t { kNone, kPeak, kIIR };

// The meter's settings, as a block takes them up.
struct TMeterSettings {
  TMeterRoutine routine = TMeterRoutine::kNone;
  TIIRCoefficients coefficients{};
};

class TPMModule : public plugin::TVST2Module {
public:
  using TEditorFactory = plugin::TEditorFactory<TPMModule>;

  // `createEditor` makes the editor window at the host's open request; without
  // one the module has no editor to show (the open request answers 0).
  explicit TPMModule(TEditorFactory createEditor = {});
  ~TPMModule() override;

  // --- Public operations ------------------------------------------------------
  // The followed level of channel 0 (left) or 1 (right); 0 for any other index.
  // Safe on any thread.
  float GetLevel(std::int32_t index) const;
  // Stores the mode and selects the routine the rule gives.
  void SetRMSMode(bool value);
  // Does nothing for the current length or a length below 1; otherwise stores
  // it and recomputes the smoothing coefficients.
  void SetSmoothingLength(std::int32_t value);

  // Safe on any thread.
  bool RMSMode() const { return FRMSMode.load(std::memory_order_relaxed); }
  std::int32_t SmoothingLength() const { return FSmoothingLength.load(std::memory_order_relaxed); }
  // The settings last published: what the next block takes up. Read them where
  // no change can run at the same time.
  const TMeterSettings &PublishedSettings() const { return settings_; }
  TIIRCoefficients IIRCoefficients() const { return settings_.coefficients; }
  // The smoothing filter's state of a channel (0 for another index). Owned by
  // the audio thread: read it only where no block can run at the same time.
  float IIRState(std::int32_t index) const;

  // --- Processing routines ------------------------------------------------------
  // One block each, both channels present and frames > 0 (the framework's
  // entries have checked).
  void VST2ModuleProcessNone(const float *const *inputs, float *const *outputs, std::int32_t sampleFrames);
  void VST2ModuleProcessPeak(const float *const *inputs, float *const *outputs, std::int32_t sampleFrames);
  void VST2ModuleProcessIIR(const float *const *inputs, float *const *outputs, std::int32_t sampleFrames);

  // --- Handlers bound in the settings ------------------------------------------
  void VST2ModuleCreate(plugin::TVSTModule &sender);
  void VST_EditOpen(plugin::TVSTModule &sender, std::unique_ptr<plugin::IEditorWindow> &gui, void *parentWindow);
  void VST2ModuleEditClose(plugin::TVSTModule &sender);
  void VST2ModuleGetVU(plugin::TVSTModule &sender, float &vu);
  void PMModuleParameterProperties0ParameterChange(plugin::TVSTModule &sender, std::int32_t index, float &value);
  void PMModuleParameterProperties0CustomParameterDisplay(plugin::TVSTModule &sender, std::int32_t index,
                                                          std::string &text);

private:
  static constexpr std::int32_t kChannels = 2;

  // The one routine the framework runs: takes up the settings, runs theirs.
  void ProcessBlock(const float *const *inputs, float *const *outputs, std::int32_t sampleFrames);
  // The module's application: the routine by the rule and the coefficients
  // for the stored length, then the whole settings out.
  void ApplyModuleChange() override;

  // Module state, all zero when the object is made.
  std::array<float, kChannels> FIIRState{};
  std::array<std::atomic<float>, kChannels> FLevel{};
  std::atomic<std::int32_t> FSmoothingLength{0};
  std::atomic<bool> FRMSMode{false};

  // Whether an editor is open; the control side's copy of the settings and
  // the length its coefficients were made for (changed only inside the
  // module's application).
  std::atomic<bool> measuring_{false};
  TMeterSettings settings_;
  std::int32_t designedLength_ = 0;
  nimbrel::TTripleBuffer<TMeterSettings> exchange_{TMeterSettings{}};

  TEditorFactory createEditor_;
};

// The module's property sheet values the host sees.
inline constexpr const char *kQuorlinEffectName = "Quorlin";
inline constexpr const char *kQuorlinVendorName = "NimbrelAudio";
inline constexpr std::int32_t kQuorlinUniqueID = plugin::FourCC('G', 'v', 'r', 'D');
inline constexpr std::int32_t kDefaultSmoothingLength = 14;

} // namespace nimbrel::quorlin
