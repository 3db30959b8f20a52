#pragma once
// The module's property sheet: a plain aggregate that a plug-in fills in its
// constructor and hands to TVSTModule::ApplySettings. It holds the host-facing
// description (identity, flags, category, can-dos, channels), the programs, the
// parameter descriptions and the event bindings. Nothing here runs by itself.
//
// Event handlers are std::function objects bound once, at construction (a
// lambda capturing `this`, or plugin::Bind below); the audio path never creates
// or copies one. The processing routines are plain function pointers (see
// TProcessAudioEvent), fixed by the sheet.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/EditorWindow.h"

namespace nimbrel::plugin {

// The description's flags word: what the plug-in offers its host. The names
// and bits are those of the host interface's flags the plug-ins were made
// for; every format's adapter reads them.
enum TModuleFlags : std::int32_t {
  effFlagsHasEditor = 1 << 0,
  effFlagsCanMono = 1 << 3,
  effFlagsCanReplacing = 1 << 4,
};

// The plug-in's category, as hosts sort plug-ins.
enum TPlugCategory : std::int32_t {
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
  kPlugCategSynth = 2,
  kPlugCategAnalysis = 3,
};

// A unique ID from four characters, the first in the most significant byte.
constexpr std::int32_t FourCC(char a, char b, char c, char d) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

class TVSTModule;

// (Sender)
using TNotifyEvent = std::function<void(TVSTModule &sender)>;
// (Sender; Index; var Value): Value refers to the stored value; a handler may
// change it and the change is kept as the stored value.
using TParameterChangeEvent = std::function<void(TVSTModule &sender, std::int32_t index, float &value)>;
// (Sender; Index; var PreDefined): receives the framework's text and may replace it.
using TCustomParameterDisplayEvent = std::function<void(TVSTModule &sender, std::int32_t index, std::string &text)>;
// (Sender; SampleRate): the module's rate is already updated when this runs.
using TSampleRateChangeEvent = std::function<void(TVSTModule &sender, float sampleRate)>;
// (Sender; var GUI; ParentWindow): hand a new editor window back through `gui`.
// The framework takes it as EditorForm only after the handler returns.
using TEditOpenEvent =
    std::function<void(TVSTModule &sender, std::unique_ptr<IEditorWindow> &gui, void *parentWindow)>;
// (Sender; var VU): VU starts at 0; the answer to the host's VU request is
// VU x 32767, clamped to 0..32767 (a NaN answers 0).
using TGetVUEvent = std::function<void(TVSTModule &sender, float &vu)>;

// A processing routine: the host's channel arrays and the frame count (always
// > 0, arrays and their first NumInputs / NumOutputs channels never null: the
// framework's entries have checked them). It writes every output sample; what
// it does is decided by the engine settings it takes up at its start
// (ThreadModel.h). Use plugin::Routine<&TMyModule::Method> to turn a
// member function `void Method(const float *const *in, float *const *out,
// std::int32_t frames)` into one.
using TProcessAudioEvent = void (*)(TVSTModule &module, const float *const *inputs, float *const *outputs,
                                    std::int32_t sampleFrames);

// The two framework copies differ in how SetParameterAutomated is ordered and
// in which paths go through it.
enum class TAutomationStyle {
  // SetParameterAutomated = SetParameter (which holds the re-entry guard), then
  // the automation notice, sent even when the guard swallowed the call. The
  // host's set-parameter entry and program selection call SetParameter.
  asSetThenNotify,
  // SetParameterAutomated is guarded as a whole: store, automation notice,
  // change handler, module-level change event, repaint mark. The host's
  // set-parameter entry and program selection call SetParameterAutomated.
  asNotifyThenHandle,
};

struct TParameterProperties {
  std::string DisplayName{}; // kept to 30 characters
  std::string Units{};       // kept to 8 characters
  float Min = 0.0f;
  float Max = 1.0f;
  bool CanBeAutomated = true;
  TParameterChangeEvent OnParameterChange{};
  TCustomParameterDisplayEvent OnCustomParameterDisplay{};
};

// A value the plug-in reports as it runs (a meter's level), for hosts that
// show such values beside the parameters (the LV2 edition's output control
// ports): read only, in its units, kept within Min..Max.
struct TOutputValueProperties {
  std::string DisplayName{};
  std::string Units{};
  float Min = 0.0f;
  float Max = 1.0f;
};

struct TProgramSettings {
  std::string DisplayName{}; // kept to 50 characters
};

// Version, ProductName and CurrentProgramName are the plug-ins' own entries in
// their description and are kept as written, but no host request reports them:
// the record's version field is always 1, the product-string request answers
// EffectName, and the current program's name is its program's DisplayName
// (the sheet's CurrentProgramName is read before any program exists, so it
// renames nothing). Answering from them instead would change what every host
// already sees of both plug-ins.
struct TModuleSettings {
  std::int32_t Flags = 0;      // effFlags* bits
  std::string Version = "1.0"; // not reported (see above)
  std::string EffectName{};    // also the answer to the product-string request
  std::string ProductName{};   // not reported (see above)
  std::string VendorName{};
  std::int32_t VendorVersion = 0;
  TPlugCategory PlugCategory = kPlugCategUnknown;
  std::int32_t TailSize = 0;
  std::vector<std::string> CanDos{}; // texts of the plug-in can-do list, e.g. "2in2out"
  float SampleRate = 44100.0f;
  std::int32_t BlockSize = 1024;
  std::int32_t CurrentProgram = 0;  // selected once the sheet is read (ignored when out of range)
  std::string CurrentProgramName{}; // not reported, renames nothing (see above)
  bool KeysRequired = false;        // false: the keys-required request answers 1
  std::int32_t UniqueID = 0;        // FourCC(...)
  std::int32_t NumInputs = 2;
  std::int32_t NumOutputs = 2;
  std::int32_t InitialDelay = 0;
  std::int32_t VstVersion = 2400; // answer to effGetVstVersion
  bool OverwritePrograms = true;  // false: parameter changes leave the programs' stored values alone
  TAutomationStyle AutomationStyle = TAutomationStyle::asSetThenNotify;

  std::vector<TProgramSettings> Programs{};
  std::vector<TParameterProperties> ParameterProperties{};
  std::vector<TOutputValueProperties> OutputValues{}; // reported values (none for most plug-ins)

  TNotifyEvent OnCreate{};
  TNotifyEvent OnDestroy{};
  TNotifyEvent OnInitialize{};
  TEditOpenEvent OnEditOpen{};
  TNotifyEvent OnEditClose{};
  TSampleRateChangeEvent OnSampleRateChange{};
  TGetVUEvent OnGetVU{};
  TParameterChangeEvent OnParameterChange{};       // module-level, after the parameter's own handler
  TProcessAudioEvent OnProcess = nullptr;          // accumulating entry, fixed
  TProcessAudioEvent OnProcessReplacing = nullptr; // replacing entry, fixed
};

namespace detail {
template <class T> struct MemberOf;
template <class TModuleClass, class R, class... A> struct MemberOf<R (TModuleClass::*)(A...)> {
  using Class = TModuleClass;
};
template <class TModuleClass, class R, class... A> struct MemberOf<R (TModuleClass::*)(A...) noexcept> {
  using Class = TModuleClass;
};

template <auto Method>
void RoutineThunk(TVSTModule &module, const float *const *inputs, float *const *outputs, std::int32_t frames) {
  using TModuleClass = typename MemberOf<decltype(Method)>::Class;
  (static_cast<TModuleClass &>(module).*Method)(inputs, outputs, frames);
}
} // namespace detail

// A member-function processing routine as a TProcessAudioEvent:
//   s.OnProcess = s.OnProcessReplacing = plugin::Routine<&TMyModule::ProcessBlock>;
template <auto Method> inline constexpr TProcessAudioEvent Routine = &detail::RoutineThunk<Method>;

// Binds a member-function handler to its object, for any event type above:
//   p.OnParameterChange = plugin::Bind(this, &TMyModule::Param0Change);
template <class TModuleClass, class R, class... A> auto Bind(TModuleClass *object, R (TModuleClass::*method)(A...)) {
  return [object, method](A... args) -> R { return (object->*method)(std::forward<A>(args)...); };
}

} // namespace nimbrel::plugin
