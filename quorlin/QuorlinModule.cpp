#include "quorlin/QuorlinModule.h"

#include <cmath>
#include <utility>

#include "quorlin/LevelFunctions.h"

namespace nimbrel::quorlin {

// The audio thread must never wait on these.
static_assert(std::atomic<bool>::is_always_lock_free);

TPMModule::TPMModule(TEditorFactory createEditor) : createEditor_(std::move(createEditor)) {
  plugin::TModuleSettings s;
  s.Flags = plugin::effFlagsHasEditor | plugin::effFlagsCanReplacing;
  s.Version = "0.0";
  s.EffectName = kQuorlinEffectName;
  s.ProductName = kQuorlinEffectName;
  s.VendorName = kQuorlinVendorName;
  s.VendorVersion = 0;
  s.PlugCategory = plugin::kPlugCategAnalysis;
  s.TailSize = 0;
  s.CanDos = {"plugAsChannelInsert", "plugAsSend", "2in2out"};
  s.SampleRate = 44100.0f; // the meter does not use it
  s.CurrentProgram = 0;
  s.CurrentProgramName = "Default";
  s.UniqueID = kQuorlinUniqueID;
  s.NumInputs = kChannels;
  s.NumOutputs = kChannels;
  s.InitialDelay = 0;
  s.OverwritePrograms = false; // the one program keeps Mode 0 for good
  s.Programs = {{"Default"}};

  plugin::TParameterProperties mode;
  mode.DisplayName = "Mode";
  mode.Units = "";
  mode.Min = 0.0f;
  mode.Max = 1.0f;
  mode.CanBeAutomated = true;
  mode.OnParameterChange = plugin::Bind(this, &TPMModule::PMModuleParameterProperties0ParameterChange);
  mode.OnCustomParameterDisplay = plugin::Bind(this, &TPMModule::PMModuleParameterProperties0CustomParameterDisplay);
  s.ParameterProperties = {std::move(mode)};
  s.OutputValues = {{.DisplayName = "Left level", .Units = "dB", .Min = kLevelFloorDB, .Max = kLevelCeilingDB},
                    {.DisplayName = "Right level", .Units = "dB", .Min = kLevelFloorDB, .Max = kLevelCeilingDB}};

  s.OnCreate = plugin::Bind(this, &TPMModule::VST2ModuleCreate);
  s.OnEditOpen = plugin::Bind(this, &TPMModule::VST_EditOpen);
  s.OnEditClose = plugin::Bind(this, &TPMModule::VST2ModuleEditClose);
  s.OnGetVU = plugin::Bind(this, &TPMModule::VST2ModuleGetVU);
  s.OnProcess = s.OnProcessReplacing = plugin::Routine<&TPMModule::ProcessBlock>;
  ApplySettings(std::move(s));
}

TPMModule::~TPMModule() = default;

// --- Public operations --------------------------------------------------------

float TPMModule::GetLevel(std::int32_t index) const {
  if (index < 0 || index >= kChannels)
    return 0.0f;
  return FLevel[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

void TPMModule::SetRMSMode(bool value) {
  FRMSMode.store(value, std::memory_order_relaxed);
  RequestModuleChange();
}

void TPMModule::SetSmoothingLength(std::int32_t value) {
  if (!IsValidSmoothingLength(value))
    return;
  if (FSmoothingLength.exchange(value, std::memory_order_relaxed) == value)
    return;
  RequestModuleChange();
}

// The module's application: the settings from the state as it is now (mode,
// smoothing length, whether an editor is open), published whole.
void TPMModule::ApplyModuleChange() {
  const bool measuring = measuring_.load(std::memory_order_relaxed) || OutputValuesReported();
  control_.Publish(MeterRoutineFor(measuring, FRMSMode.load(std::memory_order_relaxed)),
                   FSmoothingLength.load(std::memory_order_relaxed));
}

float TPMModule::ReadOutputValue(std::int32_t index) const {
  const float level = GetLevel(index);
  return level > 0.0f ? static_cast<float>(AmpToDB(level)) : kLevelFloorDB;
}

void TPMModule::ShowReportedOutputValue(std::int32_t index, float value) {
  if (index < 0 || index >= kChannels)
    return;
  const double level = value <= kLevelFloorDB ? 0.0 : std::pow(10.0, static_cast<double>(value) / 20.0);
  FLevel[static_cast<std::size_t>(index)].store(static_cast<float>(level), std::memory_order_relaxed);
}

// --- Audio ------------------------------------------------------------------------

void TPMModule::ProcessBlock(const float *const *inputs, float *const *outputs, std::int32_t sampleFrames) {
  engine_.ProcessBlock(inputs, outputs, sampleFrames);
}

// --- Handlers -------------------------------------------------------------------

void TPMModule::VST2ModuleCreate(plugin::TVSTModule &) { SetSmoothingLength(kDefaultSmoothingLength); }

// The factory makes the window and ties it to this module (its timer runs from
// the start); then the measuring routine goes in by the mode. The framework
// takes the window as EditorForm only after this handler.
void TPMModule::VST_EditOpen(plugin::TVSTModule &, std::unique_ptr<plugin::IEditorWindow> &gui, void *) {
  if (!createEditor_)
    return;
  std::unique_ptr<plugin::IEditorWindow> form;
  try {
    form = createEditor_(*this);
  } catch (...) {
    return; // no editor: the open request answers 0 and the routine stays as it was
  }
  if (form == nullptr)
    return;
  measuring_.store(true, std::memory_order_relaxed);
  RequestModuleChange();
  gui = std::move(form);
}

// The window (its timer with it) is freed by the framework right after.
void TPMModule::VST2ModuleEditClose(plugin::TVSTModule &) {
  measuring_.store(false, std::memory_order_relaxed);
  RequestModuleChange();
}

void TPMModule::VST2ModuleGetVU(plugin::TVSTModule &, float &) {
  // The meter reports no VU value: the host's request answers 0.
}

void TPMModule::PMModuleParameterProperties0ParameterChange(plugin::TVSTModule &, std::int32_t, float &value) {
  SetRMSMode(value >= 0.5f);
}

void TPMModule::PMModuleParameterProperties0CustomParameterDisplay(plugin::TVSTModule &, std::int32_t,
                                                                   std::string &text) {
  text = GetParameter(kParamMode) >= 0.5f ? "RMS" : "Peak";
}

} // namespace nimbrel::quorlin
