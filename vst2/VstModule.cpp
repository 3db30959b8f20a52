// The module's state: construction, parameters, programs, host connection.
#include "vst2/VstModule.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Extended.h"
#include "core/FpuGuard.h"
#include "vst2/EffectEntries.h"
#include "vst2/HostText.h"

namespace nimbrel::vst2 {
namespace {

constexpr std::size_t kMaxDisplayNameChars = 30;
constexpr std::size_t kMaxUnitsChars = 8;
constexpr std::size_t kMaxProgramNameChars = 50;

} // namespace


TVSTModule::TVSTModule() {
  effect_.magic = kEffectMagic;
  effect_.numPrograms = 0;
  effect_.numParams = 0;
  effect_.numInputs = 2;
  effect_.numOutputs = 2;
  effect_.ioRatio = 1.0f;
  effect_.object = this;
  effect_.version = 1;
  detail::InstallEffectEntries(effect_);
}

TVSTModule::~TVSTModule() = default;

TVSTModule *TVSTModule::FromEffect(AEffect *effect) {
  if (effect == nullptr || effect->magic != kEffectMagic || effect->object == nullptr)
    return nullptr;
  return static_cast<TVSTModule *>(effect->object);
}

void TVSTModule::ApplySettings(TModuleSettings settings) {
  // Construction runs on one thread; nothing else can reach the module yet.
  settings_ = std::move(settings);
  for (auto &p : settings_.ParameterProperties) {
    p.DisplayName = Truncated(p.DisplayName, kMaxDisplayNameChars);
    p.Units = Truncated(p.Units, kMaxUnitsChars);
  }
  const std::size_t programs = settings_.Programs.size();
  const std::size_t params = settings_.ParameterProperties.size();
  programNames_.clear();
  for (const auto &prog : settings_.Programs)
    programNames_.push_back(Truncated(prog.DisplayName, kMaxProgramNameChars));
  currentValues_ = std::make_unique<std::atomic<float>[]>(params);
  programValues_ = std::make_unique<std::atomic<float>[]>(programs * params);
  for (std::size_t i = 0; i < params; ++i)
    currentValues_[i].store(0.0f, std::memory_order_relaxed);
  for (std::size_t i = 0; i < programs * params; ++i)
    programValues_[i].store(0.0f, std::memory_order_relaxed);
  storeStamps_.assign(params, 0);

  effect_.flags = settings_.Flags;
  effect_.uniqueID = settings_.UniqueID;
  effect_.numPrograms = static_cast<VstInt32>(programs);
  effect_.numParams = static_cast<VstInt32>(params);
  effect_.numInputs = settings_.NumInputs;
  effect_.numOutputs = settings_.NumOutputs;
  effect_.initialDelay = settings_.InitialDelay;
  sampleRate_.store(settings_.SampleRate, std::memory_order_relaxed);
  blockSize_.store(settings_.BlockSize, std::memory_order_relaxed);

  // Program values are still all zero here: every change handler sees 0 once.
  SelectProgram(settings_.CurrentProgram);
  RaiseLifecycle(settings_.OnInitialize);
  RaiseLifecycle(settings_.OnCreate);
}

void TVSTModule::RaiseLifecycle(const TNotifyEvent &event) noexcept {
  if (!event)
    return;
  try {
    event(*this);
  } catch (...) {
    // Lifecycle handlers carry on silently.
  }
}

// The host closes a module no other thread is using any more; the locks only
// keep a request that is still finishing on another thread from seeing the
// module half destroyed.
void TVSTModule::Shutdown() noexcept {
  TScope scope(threads_);
  TScope::TLock<std::recursive_mutex> editor(scope, editorLock_);
  {
    TScope::TLock<std::mutex> application(scope, applicationLock_, true);
    if (shutDown_)
      return;
    shutDown_ = true;
    RaiseLifecycle(settings_.OnDestroy);
  }
  editorForm_.reset();
}

void ReleaseModule(TVSTModule *module) noexcept {
  if (module == nullptr)
    return;
  module->Shutdown();
  delete module;
}

// --- Host connection -------------------------------------------------------------

void TVSTModule::KeepHost(THostCallback host) { host_.store(host, std::memory_order_release); }

void TVSTModule::Connect(THostCallback host) {
  KeepHost(host);
  if (CallHost(audioMasterVersion) == 0)
    throw EVstError(kAudioMasterError);
}

VstIntPtr TVSTModule::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void *ptr, float opt) {
  const THostCallback host = host_.load(std::memory_order_acquire);
  if (host == nullptr)
    return 0;
  try {
    return host(&effect_, opcode, index, value, ptr, opt);
  } catch (...) {
    return 0; // a host callback that throws is treated as no answer
  }
}

// --- Parameters --------------------------------------------------------------------

const TParameterProperties &TVSTModule::ParameterProperties(std::int32_t index) const {
  if (index < 0 || index >= ParameterCount())
    throw EVstError(kIndexOutOfBounds);
  return settings_.ParameterProperties[static_cast<std::size_t>(index)];
}

float TVSTModule::GetParameter(std::int32_t index) const {
  if (index < 0 || index >= ParameterCount())
    return 0.0f;
  return currentValues_[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

float TVSTModule::HostToParameter(std::int32_t index, float normalized) const {
  const TParameterProperties &p = ParameterProperties(index);
  const nimbrel::extended min = p.Min, max = p.Max;
  return static_cast<float>(min + static_cast<nimbrel::extended>(normalized) * (max - min));
}

float TVSTModule::ParameterToHost(std::int32_t index, float value) const {
  if (index < 0 || index >= ParameterCount())
    return 0.0f;
  const TParameterProperties &p = settings_.ParameterProperties[static_cast<std::size_t>(index)];
  const nimbrel::extended min = p.Min, max = p.Max;
  if (max == min)
    return 0.0f;
  const float q = static_cast<float>((static_cast<nimbrel::extended>(value) - min) / (max - min));
  if (std::isnan(q))
    return 0.0f;
  return q < 0.0f ? 0.0f : (q > 1.0f ? 1.0f : q);
}

void TVSTModule::StoreParameter(std::int32_t index, float value) {
  currentValues_[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
  const std::int32_t prog = CurrentProgram();
  if (settings_.OverwritePrograms && prog >= 0 && prog < ProgramCount())
    ProgramSlot(prog, index).store(value, std::memory_order_relaxed);
}

// The parameter's handler, then the module-level one; each receives the stored
// value by reference and a change it makes is stored back.
void TVSTModule::RunParameterHandlers(std::int32_t index, float value) {
  const TParameterProperties &p = settings_.ParameterProperties[static_cast<std::size_t>(index)];
  const TParameterChangeEvent *handlers[] = {&p.OnParameterChange, &settings_.OnParameterChange};
  for (const TParameterChangeEvent *handler : handlers) {
    if (!*handler)
      continue;
    float stored = value;
    (*handler)(*this, index, stored);
    if (!(stored == value) && !(std::isnan(stored) && std::isnan(value)))
      StoreParameter(index, stored);
    value = stored;
  }
}

// The re-entry guard (ThreadModel.h), the one way into a parameter set of
// either copy: on a thread already inside one on this module, Entered() is
// false and the call does nothing. On the way out, also when a step failed,
// the editor is marked for repaint and the guard left.
namespace {
class TParameterSetGuard {
public:
  TParameterSetGuard(TVSTModule &module, TThreadRecords::TScope &scope)
      : module_(module), scope_(scope), entered_(!scope.InParameterSet()) {
    if (entered_)
      scope_.SetInParameterSet(true);
  }
  ~TParameterSetGuard() {
    if (!entered_)
      return;
    module_.MarkEditorForRepaint();
    scope_.SetInParameterSet(false);
  }
  TParameterSetGuard(const TParameterSetGuard &) = delete;
  TParameterSetGuard &operator=(const TParameterSetGuard &) = delete;
  bool Entered() const { return entered_; }

private:
  TVSTModule &module_;
  TThreadRecords::TScope &scope_;
  const bool entered_;
};
} // namespace

void TVSTModule::SetParameter(std::int32_t index, float value) { SetParameterOf(index, value, 0); }

bool TVSTModule::SetParameterOf(std::int32_t index, float value, std::uint64_t selection) {
  TScope scope(threads_);
  const TParameterSetGuard guard(*this, scope);
  if (!guard.Entered())
    return true;
  if (index < 0 || index >= ParameterCount())
    throw EVstError(kIndexOutOfBounds);
  const TScope::TLock<std::mutex> lock(scope, applicationLock_, true);
  if (Superseded(selection))
    return false;
  StoreParameter(index, value);
  RunParameterHandlers(index, value);
  return true;
}

void TVSTModule::SetParameterAutomated(std::int32_t index, float value) {
  if (index >= ParameterCount())
    return;
  if (settings_.AutomationStyle == TAutomationStyle::asNotifyThenHandle) {
    SetParameterNotifyingFirst(index, value, 0);
    return;
  }
  TScope scope(threads_);
  SetParameter(index, value);
  // Sent even when the guard swallowed the call (an editor control's echo);
  // made once this thread holds no lock of ours, so a nested call's notice
  // comes before the one of the call it is nested in.
  if (index >= 0 && settings_.ParameterProperties[static_cast<std::size_t>(index)].CanBeAutomated)
    scope.CallHost(audioMasterAutomate, index, 0, ParameterToHost(index, value));
}

// The second copy: guarded as a whole; store, automation notice, change
// handlers, repaint mark. The notice goes to the host between two holds of the
// application lock; should another thread store a newer value of the parameter
// meanwhile, its application supersedes this one and this call's handlers are
// skipped, so the handlers' state always follows the latest stored value.
bool TVSTModule::SetParameterNotifyingFirst(std::int32_t index, float value, std::uint64_t selection) {
  TScope scope(threads_);
  const TParameterSetGuard guard(*this, scope);
  if (!guard.Entered())
    return true;
  if (index < 0)
    throw EVstError(kIndexOutOfBounds);
  const auto slot = static_cast<std::size_t>(index);
  std::uint64_t stamp = 0;
  {
    const TScope::TLock<std::mutex> lock(scope, applicationLock_, true);
    if (Superseded(selection))
      return false;
    StoreParameter(index, value);
    stamp = storeStamps_[slot] = ++stores_;
  }
  if (settings_.ParameterProperties[slot].CanBeAutomated)
    scope.CallHost(audioMasterAutomate, index, 0, ParameterToHost(index, value));
  const TScope::TLock<std::mutex> lock(scope, applicationLock_, true);
  if (storeStamps_[slot] == stamp)
    RunParameterHandlers(index, value);
  return true;
}

// A value arriving from the host (set-parameter entry, program selection), by
// the path the automation style prescribes.
bool TVSTModule::ApplyParameterFromHost(std::int32_t index, float value, std::uint64_t selection) {
  if (settings_.AutomationStyle == TAutomationStyle::asNotifyThenHandle)
    return index >= ParameterCount() || SetParameterNotifyingFirst(index, value, selection);
  return SetParameterOf(index, value, selection);
}

void TVSTModule::HostSetParameter(VstInt32 index, float normalized) {
  // An index outside the list and a value that is no number are ignored.
  if (index < 0 || index >= ParameterCount() || !std::isfinite(normalized))
    return;
  ApplyParameterFromHost(index, HostToParameter(index, normalized));
}

void TVSTModule::SetParameterFromHost(std::int32_t index, float value) {
  if (index < 0 || index >= ParameterCount() || !std::isfinite(value))
    return;
  ApplyParameterFromHost(index, value);
}

float TVSTModule::HostGetParameter(VstInt32 index) { return ParameterToHost(index, GetParameter(index)); }

// --- Programs -------------------------------------------------------------------------

std::atomic<float> &TVSTModule::ProgramSlot(std::int32_t program, std::int32_t index) const {
  return programValues_[static_cast<std::size_t>(program) * settings_.ParameterProperties.size() +
                        static_cast<std::size_t>(index)];
}

void TVSTModule::SetProgramValue(std::int32_t program, std::int32_t index, float value) {
  if (program < 0 || program >= ProgramCount() || index < 0 || index >= ParameterCount())
    throw EVstError(kIndexOutOfBounds);
  ProgramSlot(program, index).store(value, std::memory_order_relaxed);
  // The current program's values are the current parameter values, unless the
  // module keeps its programs apart from them (OverwritePrograms off).
  if (settings_.OverwritePrograms && program == CurrentProgram())
    currentValues_[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
}

float TVSTModule::ProgramValue(std::int32_t program, std::int32_t index) const {
  if (program < 0 || program >= ProgramCount() || index < 0 || index >= ParameterCount())
    throw EVstError(kIndexOutOfBounds);
  return ProgramSlot(program, index).load(std::memory_order_relaxed);
}

std::string TVSTModule::ProgramName(std::int32_t program) const {
  std::lock_guard lock(namesLock_);
  if (program < 0 || program >= ProgramCount())
    return {};
  return programNames_[static_cast<std::size_t>(program)];
}

void TVSTModule::SetProgramName(std::int32_t program, const std::string &name) {
  std::lock_guard lock(namesLock_);
  if (program < 0 || program >= ProgramCount())
    return;
  programNames_[static_cast<std::size_t>(program)] = Truncated(name, kMaxProgramNameChars);
}

// Each value is an application of its own, so a set-parameter call waits for
// at most one of them, and no lock is held while the host hears of a value
// (the second copy's notices) or of the selection. A selection that begins
// while another is still applying its values supersedes it: the older one
// stops before its next value, so one program's values are never mixed with
// another's.
bool TVSTModule::SelectProgram(std::int32_t program) {
  TScope scope(threads_);
  std::uint64_t selection = 0;
  bool served = false;
  ApplyChange([&] {
    if (program < 0 || program >= ProgramCount() || program == CurrentProgram())
      return;
    currentProgram_.store(program, std::memory_order_release);
    selection = ++selections_;
    served = true;
  });
  if (!served)
    return false;
  try {
    for (std::int32_t i = 0; i < ParameterCount(); ++i)
      if (!ApplyParameterFromHost(i, ProgramSlot(program, i).load(std::memory_order_relaxed), selection))
        break;
  } catch (...) {
    // The first failure ends the application; the program stays current.
  }
  MarkEditorForRepaint();
  scope.CallHost(audioMasterUpdateDisplay);
  return true;
}

// --- Audio ------------------------------------------------------------------------------

void TVSTModule::Process(float **inputs, float **outputs, VstInt32 frames, bool replacing) noexcept {
  if (frames <= 0 || inputs == nullptr || outputs == nullptr)
    return;
  // Every routine runs with flush-to-zero, denormals-are-zero and full x87
  // precision, whatever the host thread set; the host's state is back on return.
  const nimbrel::TAudioFpuGuard fpu;
  for (VstInt32 c = 0; c < effect_.numInputs; ++c)
    if (inputs[c] == nullptr)
      return;
  for (VstInt32 c = 0; c < effect_.numOutputs; ++c)
    if (outputs[c] == nullptr)
      return;
  const TProcessAudioEvent routine = replacing ? settings_.OnProcessReplacing : settings_.OnProcess;
  if (routine == nullptr) {
    // No routine: a replacing call still owes the host defined output.
    if (replacing)
      for (VstInt32 c = 0; c < effect_.numOutputs; ++c)
        std::fill_n(outputs[c], frames, 0.0f);
    return;
  }
  try {
    routine(*this, inputs, outputs, frames);
  } catch (...) {
    // Nothing escapes into the host.
  }
}

} // namespace nimbrel::vst2
