#pragma once
// TTwirlixModule: the spin plug-in's module on the VST 2 framework. It gives the
// host the plug-in's description (identity, flags, can-dos, six programs, four
// parameters), binds the parameter change and display handlers, and joins the
// engine's two sides.
//
// How a change travels (the framework's model, plugin/ThreadModel.h):
//  - A change handler runs as a parameter application on whatever thread the
//    host uses, the audio thread included. It does the engine work on
//    TSpinControl (a splitter design, a process type, an LFO step) and
//    publishes the whole engine settings; the audio thread takes them up at the
//    start of its next block (TSpinEngine), so a block runs on one consistent
//    set and never mixes a new routine with old coefficients. The process type
//    is part of those settings: the framework runs the one routine
//    ProcessBlock, the engine picks the type's routine at the block's start.
//  - The handler then publishes what the editor shows (TSpinEditorValues,
//    atomics) and does no editor work. The editor takes those up on its own
//    thread: at its ticks, and right after a parameter set made on its thread
//    as a write made at once, which the dial echoes.
//
// The editor window comes from a factory given at construction (the editor
// library's CreateTwirlixEditor, bound by the plug-in's entry); the module's
// library never links the editor library.
//
// Decisions where behaviour is open (see also TSpinControl):
//  - A splitter that could not be created leaves the plug-in silent (outputs
//    written with zeros) instead of processing with it.
//  - A program selection applies its four values one after the other; a block
//    that runs concurrently may start between two of those steps, each of which
//    is consistent in itself.
//  - A fresh instance runs at the speed the host sees: creation ends by
//    applying the current program's stored LFO Speed, after the LFO's start
//    values (the rotator keeps its start components).
#include <cstdint>
#include <memory>
#include <string>

#include "plugin/Module.h"
#include "twirlix/SpinControl.h"
#include "twirlix/SpinEditorValues.h"
#include "twirlix/SpinEngine.h"

namespace nimbrel::twirlix {

enum TTwirlixParameter : std::int32_t {
  kParamCoefficients = 0,
  kParamProcessType = 1,
  kParamLfoSpeed = 2,
  kParamTbw = 3,
};

class TTwirlixModule : public plugin::TVSTModule {
public:
  using TEditorFactory = plugin::TEditorFactory<TTwirlixModule>;

  // `createEditor` makes the editor window at the host's open request; without
  // one the module has no editor to show (the open request answers 0).
  explicit TTwirlixModule(TEditorFactory createEditor = {});
  ~TTwirlixModule() override;

  // What the editor shows, as the handlers last accepted it; any thread.
  TSpinEditorValues::TSnapshot EditorValues() const { return editorValues_.Read(); }

private:
  // The LFO speed: step for the frequency of x at the current sample rate, and
  // the editor's dial and Hz label.
  void SetLfoSpeed(float x);

  void VST2ModuleCreate(plugin::TVSTModule &sender);
  void VST2ModuleDestroy(plugin::TVSTModule &sender);
  void VST2ModuleInitialize(plugin::TVSTModule &sender);
  void VST2ModuleSampleRateChange(plugin::TVSTModule &sender, float sampleRate);
  void VST_EditOpen(plugin::TVSTModule &sender, std::unique_ptr<plugin::IEditorWindow> &gui, void *parentWindow);

  void TwirlixModuleParameterProperties0ParameterChange(plugin::TVSTModule &sender, std::int32_t index, float &value);
  void TwirlixModuleParameterProperties1ParameterChange(plugin::TVSTModule &sender, std::int32_t index, float &value);
  void TwirlixModuleParameterProperties2ParameterChange(plugin::TVSTModule &sender, std::int32_t index, float &value);
  void TwirlixModuleParameterProperties3ParameterChange(plugin::TVSTModule &sender, std::int32_t index, float &value);
  void TwirlixModuleParameterProperties0CustomParameterDisplay(plugin::TVSTModule &sender, std::int32_t index,
                                                               std::string &text);
  void TwirlixModuleParameterProperties1CustomParameterDisplay(plugin::TVSTModule &sender, std::int32_t index,
                                                               std::string &text);

  // The one routine the framework runs, for both audio entries.
  void ProcessBlock(const float *const *inputs, float *const *outputs, std::int32_t sampleframes);

  TSpinEngine engine_;
  TSpinControl control_{engine_};
  TSpinEditorValues editorValues_;
  TEditorFactory createEditor_;
};

} // namespace nimbrel::twirlix
