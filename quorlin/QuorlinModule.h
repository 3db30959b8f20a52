#pragma once
// TPMModule: the stereo level meter's module on the plug-in core. It passes
// both channels through unchanged in every state and, while its editor is open,
// follows the level of each channel: the plain peak ("Peak") or the peak of a
// one-pole smoothed copy ("RMS"). With the editor closed it measures nothing,
// unless a format's host shows the two levels as output values (the LV2
// edition's output control ports, in dB): then it measures whenever it runs.
// The module gives the host the description (identity, flags, the one program,
// the Mode parameter), binds the handlers, keeps the state they change and
// publishes what follows from it; the engine (MeterEngine.h) runs the blocks.
//
// Routine selection (the rule; the routine is part of the meter's settings):
//   module loaded                      VST2ModuleProcessNone
//   Mode change, no editor             VST2ModuleProcessNone
//   Mode change, editor open           VST2ModuleProcessIIR (RMS) / VST2ModuleProcessPeak
//   editor opened                      by FRMSMode, as above
//   editor closed                      VST2ModuleProcessNone
//   output values reported (any time)  by FRMSMode, as with the editor open,
//                                      until the reporting ends and no editor
//                                      is open
//
// How a change travels (the framework's model, plugin/ThreadModel.h):
//  - Every change of the settings (the Mode handler, the editor opening and
//    closing, the smoothing length) stores its value (atomics) and asks for
//    the module's application (ApplyModuleChange), which the framework runs
//    one at a time, here or on the thread applying at that moment; it builds
//    the whole settings from the stored state (the routine the rule gives and
//    the smoothing coefficients, TMeterControl) and publishes them. The
//    framework runs the one routine ProcessBlock, which hands the block to the
//    engine (TMeterEngine): it takes the settings up once, at the start of
//    each block, and runs the chosen routine for the whole block on that one
//    publication; that is the one place where the routine is chosen.
//  - The levels travel the other way: FLevel, relaxed atomics the engine's
//    routines store once per block; the editor reads them at its ticks
//    (GetLevel). FRMSMode is an atomic too: the editor's mode indicator
//    follows it at its ticks. The filter states, FIIRState, belong to the
//    audio thread alone. The module owns both and lends them to its engine.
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
//  - The output values are the levels in dB (20 x log10, as the needles read
//    them), kLevelFloorDB for silence, within kLevelFloorDB..kLevelCeilingDB:
//    the needles' scale (-50..+3 dB) with room on both sides. A level shown
//    for another instance (ShowOutputValue) becomes FLevel again, so the
//    needles read it as their own.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "plugin/Module.h"
#include "quorlin/MeterEngine.h"

namespace nimbrel::quorlin {

enum TQuorlinParameter : std::int32_t {
  kParamMode = 0,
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

  // The mode the editor's indicator shows; safe on any thread.
  bool RMSMode() const { return FRMSMode.load(std::memory_order_relaxed); }

  // --- Handlers bound in the settings ------------------------------------------
  void VST2ModuleCreate(plugin::TVSTModule &sender);
  void VST_EditOpen(plugin::TVSTModule &sender, std::unique_ptr<plugin::IEditorWindow> &gui, void *parentWindow);
  void VST2ModuleEditClose(plugin::TVSTModule &sender);
  void VST2ModuleGetVU(plugin::TVSTModule &sender, float &vu);
  void PMModuleParameterProperties0ParameterChange(plugin::TVSTModule &sender, std::int32_t index, float &value);
  void PMModuleParameterProperties0CustomParameterDisplay(plugin::TVSTModule &sender, std::int32_t index,
                                                          std::string &text);

private:
  static constexpr std::int32_t kChannels = kMeterChannels;

  // The one routine the framework runs, for both audio entries: the engine's
  // block (the settings taken up, their routine run).
  void ProcessBlock(const float *const *inputs, float *const *outputs, std::int32_t sampleFrames);
  // The module's application: the routine by the rule and the coefficients
  // for the stored length, then the whole settings out.
  void ApplyModuleChange() override;
  // The levels as output values, in dB.
  float ReadOutputValue(std::int32_t index) const override;
  void ShowReportedOutputValue(std::int32_t index, float value) override;
  void OutputReportingChanged() override { RequestModuleChange(); }

  // Module state, all zero when the object is made.
  TMeterFilterStates FIIRState{};
  TMeterLevels FLevel{};
  std::atomic<std::int32_t> FSmoothingLength{0};
  std::atomic<bool> FRMSMode{false};

  // Whether an editor is open (read only inside the module's application).
  std::atomic<bool> measuring_{false};

  // The engine's two sides: the audio side on the levels and filter states
  // above, the control side that publishes to it (changed only inside the
  // module's application).
  TMeterEngine engine_{FLevel, FIIRState};
  TMeterControl control_{engine_};

  TEditorFactory createEditor_;
};

// The module's property sheet values the host sees.
inline constexpr const char *kQuorlinEffectName = "Quorlin";
inline constexpr const char *kQuorlinVendorName = "NimbrelAudio";
inline constexpr std::int32_t kQuorlinUniqueID = plugin::FourCC('G', 'v', 'r', 'D');
inline constexpr std::int32_t kDefaultSmoothingLength = 14;
// The range of the levels as output values, in dB.
inline constexpr float kLevelFloorDB = -70.0f;
inline constexpr float kLevelCeilingDB = 6.0f;

} // namespace nimbrel::quorlin
