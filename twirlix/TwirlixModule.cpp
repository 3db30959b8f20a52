#include "twirlix/TwirlixModule.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "core/FpuGuard.h"
#include "twirlix/FactoryPrograms.h"
#include "twirlix/SpinTexts.h"
#include "twirlix/WholeNumber.h"

namespace nimbrel::twirlix {
namespace {

// TBW range: 1.0E-7 and 0.5 - 3 * 2^-25, as the exact single-precision values.
constexpr float kTbwMin = std::bit_cast<float>(0x33D6BF95u);
constexpr float kTbwMax = std::bit_cast<float>(0x3EFFFFFDu);
constexpr float kStartTransitionBandwidth = 0.01f;
constexpr float kStartCoefficients = 8.0f;

} // namespace

TTwirlixModule::TTwirlixModule(TEditorFactory createEditor) : createEditor_(std::move(createEditor)) {
  plugin::TModuleSettings s;
  s.Flags = plugin::effFlagsHasEditor | plugin::effFlagsCanMono | plugin::effFlagsCanReplacing;
  s.Version = "1.1";
  s.EffectName = "Twirlix";
  s.ProductName = "Twirlix";
  s.VendorName = "NimbrelAudio";
  s.VendorVersion = 1;
  s.PlugCategory = plugin::kPlugCategEffect;
  s.TailSize = 0;
  s.CanDos = {"plugAsChannelInsert", "plugAsSend", "2in2out"};
  s.SampleRate = 44100.0f;
  s.CurrentProgram = 0;
  s.CurrentProgramName = "Mono Spin";
  s.KeysRequired = false;
  s.UniqueID = plugin::FourCC('T', 'w', 'r', 'X');
  s.NumInputs = 2;
  s.NumOutputs = 2;

  for (const TFactoryProgram &program : kFactoryPrograms)
    s.Programs.push_back({program.name});

  s.ParameterProperties = {
      {.DisplayName = "Coefficients",
       .Units = "",
       .Min = 1.0f,
       .Max = 32.0f,
       .OnParameterChange = plugin::Bind(this, &TTwirlixModule::TwirlixModuleParameterProperties0ParameterChange),
       .OnCustomParameterDisplay =
           plugin::Bind(this, &TTwirlixModule::TwirlixModuleParameterProperties0CustomParameterDisplay)},
      {.DisplayName = "Process Type",
       .Units = "",
       .Min = 1.0f,
       .Max = 10.0f,
       .OnParameterChange = plugin::Bind(this, &TTwirlixModule::TwirlixModuleParameterProperties1ParameterChange),
       .OnCustomParameterDisplay =
           plugin::Bind(this, &TTwirlixModule::TwirlixModuleParameterProperties1CustomParameterDisplay)},
      {.DisplayName = "LFO Speed",
       .Units = "Hz",
       .Min = 0.0f,
       .Max = 13.0f,
       .OnParameterChange = plugin::Bind(this, &TTwirlixModule::TwirlixModuleParameterProperties2ParameterChange)},
      {.DisplayName = "TBW",
       .Units = "Rad",
       .Min = kTbwMin,
       .Max = kTbwMax,
       .OnParameterChange = plugin::Bind(this, &TTwirlixModule::TwirlixModuleParameterProperties3ParameterChange)},
  };

  s.OnCreate = plugin::Bind(this, &TTwirlixModule::VST2ModuleCreate);
  s.OnDestroy = plugin::Bind(this, &TTwirlixModule::VST2ModuleDestroy);
  s.OnInitialize = plugin::Bind(this, &TTwirlixModule::VST2ModuleInitialize);
  s.OnEditOpen = plugin::Bind(this, &TTwirlixModule::VST_EditOpen);
  s.OnSampleRateChange = plugin::Bind(this, &TTwirlixModule::VST2ModuleSampleRateChange);
  s.OnProcess = s.OnProcessReplacing = plugin::Routine<&TTwirlixModule::ProcessBlock>;
  ApplySettings(std::move(s));
}

TTwirlixModule::~TTwirlixModule() = default;

// --- Lifecycle --------------------------------------------------------------------

void TTwirlixModule::VST2ModuleCreate(plugin::TVSTModule &) {
  try {
    engine_.CreateSplitters();
    control_.SetTransitionBandwidth(kStartTransitionBandwidth);
    SetParameterAutomated(kParamCoefficients, kStartCoefficients);
    control_.ChangeProcessType(static_cast<float>(kMonoProcessType));
  } catch (...) {
    // The remaining steps are skipped; the LFO still gets its start values.
  }
  control_.ResetLfo();
  // The speed the host sees ("0.5" in "Mono Spin") is the speed it hears:
  // the step for the stored LFO Speed, from the start components.
  SetLfoSpeed(GetParameter(kParamLfoSpeed));
}

void TTwirlixModule::VST2ModuleDestroy(plugin::TVSTModule &) { engine_.DestroySplitters(); }

void TTwirlixModule::VST2ModuleInitialize(plugin::TVSTModule &) {
  try {
    for (int p = 0; p < kProgramCount; ++p)
      for (int i = 0; i < kParameterCount; ++i)
        SetProgramValue(p, i, kFactoryPrograms[static_cast<std::size_t>(p)].values[static_cast<std::size_t>(i)]);
  } catch (...) {
    // The programs not reached keep their zeros.
  }
}

void TTwirlixModule::VST2ModuleSampleRateChange(plugin::TVSTModule &, float) {
  // The framework has already stored the new rate; SetLfoSpeed reads it.
  SetLfoSpeed(GetParameter(kParamLfoSpeed));
}

// The window is made by the editor library's factory, which also sets the
// window's Module once the window stands.
void TTwirlixModule::VST_EditOpen(plugin::TVSTModule &, std::unique_ptr<plugin::IEditorWindow> &gui, void *) {
  if (createEditor_)
    gui = createEditor_(*this);
}

// --- Change handlers --------------------------------------------------------------

void TTwirlixModule::SetLfoSpeed(float x) {
  const std::optional<float> f = control_.SetLfoSpeed(x, SampleRate());
  if (!f)
    return;
  editorValues_.AcceptSpeed(x, *f);
}

void TTwirlixModule::TwirlixModuleParameterProperties0ParameterChange(plugin::TVSTModule &, std::int32_t,
                                                                      float &value) {
  const std::optional<std::int32_t> n = control_.ChangeCoefficients(value);
  if (!n)
    return;
  editorValues_.AcceptCount(*n);
}

void TTwirlixModule::TwirlixModuleParameterProperties1ParameterChange(plugin::TVSTModule &, std::int32_t,
                                                                      float &value) {
  const std::optional<std::int32_t> m = control_.ChangeProcessType(value);
  if (!m)
    return;
  editorValues_.AcceptType(*m);
}

void TTwirlixModule::TwirlixModuleParameterProperties2ParameterChange(plugin::TVSTModule &, std::int32_t,
                                                                      float &value) {
  SetLfoSpeed(value);
}

void TTwirlixModule::TwirlixModuleParameterProperties3ParameterChange(plugin::TVSTModule &, std::int32_t,
                                                                      float &value) {
  control_.ChangeTransitionBandwidth(value, GetParameter(kParamCoefficients));
}

// --- Display handlers ---------------------------------------------------------------

// The stored count as a whole number. A non-finite value keeps the framework's
// text ("NAN", "INF").
void TTwirlixModule::TwirlixModuleParameterProperties0CustomParameterDisplay(plugin::TVSTModule &, std::int32_t,
                                                                             std::string &text) {
  const double n = RoundHalfEven(GetParameter(kParamCoefficients));
  if (!std::isfinite(n))
    return;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", n + 0.0); // + 0.0: no "-0"
  text = buffer;
}

// The name of the stored type; empty for a value that rounds outside 0..10.
void TTwirlixModule::TwirlixModuleParameterProperties1CustomParameterDisplay(plugin::TVSTModule &, std::int32_t,
                                                                             std::string &text) {
  std::string name;
  if (const std::optional<std::int32_t> m =
          RoundedWithin(GetParameter(kParamProcessType), std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max()))
    ProcessTypeName(*m, name);
  text = name;
}

// --- Audio --------------------------------------------------------------------------

// The framework's process entries have checked the block (frames > 0, every
// channel present) and run every routine under the audio floating-point guard
// (full x87 precision, flush-to-zero).
void TTwirlixModule::ProcessBlock(const float *const *inputs, float *const *outputs, std::int32_t sampleframes) {
  engine_.ProcessBlock(inputs, outputs, sampleframes);
}

} // namespace nimbrel::twirlix
