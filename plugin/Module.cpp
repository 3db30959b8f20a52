// The module's state: construction, parameters, programs, applications,
// audio, and the notices to the host.
#include "plugin/Module.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <utility>

#include "core/Extended.h"
#include "core/FpuGuard.h"
#include "plugin/HostText.h"
#include "plugin/NumberText.h"

namespace nimbrel::plugin {
namespace {

constexpr std::size_t kMaxDisplayNameChars = 30;
constexpr std::size_t kMaxUnitsChars = 8;
constexpr std::size_t kMaxProgramNameChars = 50;

} // namespace


TVSTModule::TVSTModule() = default;

TVSTModule::~TVSTModule() = default;

void TVSTModule::ApplySettings(TModuleSettings settings) {
  // Construction runs on one thread; nothing else can reach the module yet.
  settings_ = std::move(settings);
  for (auto &p : settings_.ParameterProperties) {
    p.DisplayName = Truncated(p.DisplayName, kMaxDisplayNameChars);
    p.Units = Truncated(p.Units, kMaxUnitsChars);
  }
  const std::size_t programs = settings_.Programs.size();
  const std::size_t params = settings_.ParameterProperties.size();
  // Each parameter has a request bit of its own (ThreadModel.h).
  if (params > kMaxParameters)
    throw EModuleError(kTooManyParameters);
  programNames_.clear();
  for (const auto &prog : settings_.Programs)
    programNames_.push_back(Truncated(prog.DisplayName, kMaxProgramNameChars));
  currentValues_ = std::make_unique<std::atomic<float>[]>(params);
  programValues_ = std::make_unique<std::atomic<float>[]>(programs * params);
  for (std::size_t i = 0; i < params; ++i)
    currentValues_[i].store(0.0f, std::memory_order_relaxed);
  for (std::size_t i = 0; i < programs * params; ++i)
    programValues_[i].store(0.0f, std::memory_order_relaxed);
  parameterPending_ = std::make_unique<std::atomic<bool>[]>(params);
  for (std::size_t i = 0; i < params; ++i)
    parameterPending_[i].store(false, std::memory_order_relaxed);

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

// The host closes a module no other thread is using any more; the editor
// lock and the applier's place only keep a request that is still finishing on
// another thread from seeing the module half destroyed. Closing is no audio
// entry: it may wait for an application in progress (which never waits).
void TVSTModule::Shutdown() noexcept {
  TScope scope(threads_);
  TScope::TLock<std::recursive_mutex> editor(scope, editorLock_);
  TScope::TLock<TTurnLock> control(scope, controlLock_);
  const std::thread::id self = std::this_thread::get_id();
  for (std::thread::id none; !applier_.compare_exchange_weak(none, self); none = std::thread::id())
    if (none == self)
      break; // closed from inside an application: already ours
    else
      std::this_thread::yield();
  if (!shutDown_) {
    shutDown_ = true;
    TScope::THeld held(scope);
    RaiseLifecycle(settings_.OnDestroy);
  }
  editorForm_.reset();
}

void TModuleRelease::operator()(TVSTModule *module) const noexcept {
  if (module == nullptr)
    return;
  module->Shutdown();
  delete module;
}

// --- Host notices ----------------------------------------------------------------

void TVSTModule::NotifyHost(const THostNotice &notice) {
  IHost *host = host_.load(std::memory_order_acquire);
  if (host == nullptr)
    return;
  try {
    if (notice.kind == THostNotice::kAutomate)
      host->AutomateParameter(notice.index, notice.value);
    else if (notice.kind == THostNotice::kResizeEditor)
      host->ResizeEditor(notice.index, notice.height);
    else
      host->UpdateDisplay();
  } catch (...) {
    // A host that throws is as one that does not answer.
  }
}

// --- Parameters --------------------------------------------------------------------

const TParameterProperties &TVSTModule::ParameterProperties(std::int32_t index) const {
  if (index < 0 || index >= ParameterCount())
    throw EModuleError(kIndexOutOfBounds);
  return settings_.ParameterProperties[static_cast<std::size_t>(index)];
}

const TOutputValueProperties &TVSTModule::OutputValueProperties(std::int32_t index) const {
  if (index < 0 || index >= OutputValueCount())
    throw EModuleError(kIndexOutOfBounds);
  return settings_.OutputValues[static_cast<std::size_t>(index)];
}

float TVSTModule::OutputValue(std::int32_t index) const {
  if (index < 0 || index >= OutputValueCount())
    return 0.0f;
  const TOutputValueProperties &p = settings_.OutputValues[static_cast<std::size_t>(index)];
  const float value = ReadOutputValue(index);
  if (std::isnan(value) || value < p.Min)
    return p.Min;
  return value > p.Max ? p.Max : value;
}

void TVSTModule::ReportOutputValues(bool on) {
  if (outputValuesReported_.exchange(on, std::memory_order_relaxed) != on)
    OutputReportingChanged();
}

void TVSTModule::ShowOutputValue(std::int32_t index, float value) {
  if (index < 0 || index >= OutputValueCount() || std::isnan(value))
    return;
  ShowReportedOutputValue(index, value);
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

void TVSTModule::StoreParameter(std::int32_t index, float value, bool toProgram) {
  currentValues_[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
  const std::int32_t prog = CurrentProgram();
  if (toProgram && settings_.OverwritePrograms && prog >= 0 && prog < ProgramCount())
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

// --- Applications (ThreadModel.h) ----------------------------------------------------

namespace {
// Request bits beside the parameters' (bit i: parameter i).
constexpr std::uint64_t kSampleRateRequest = std::uint64_t{1} << 62;
constexpr std::uint64_t kModuleRequest = std::uint64_t{1} << 63;
constexpr std::uint64_t kEveryRequest = ~std::uint64_t{0};
} // namespace

void TVSTModule::RequestParameterChange(TScope &scope, std::int32_t index) {
  parameterPending_[static_cast<std::size_t>(index)].store(true);
  scope.Requests() |= std::uint64_t{1} << index;
}

void TVSTModule::RequestSampleRateChange(TScope &scope) {
  sampleRatePending_.store(true);
  scope.Requests() |= kSampleRateRequest;
}

void TVSTModule::RequestModuleChange() {
  TScope scope(threads_);
  modulePending_.store(true);
  scope.Requests() |= kModuleRequest;
  RunApplications(scope);
}

bool TVSTModule::ApplicationsPending() const {
  if (sampleRatePending_.load() || modulePending_.load())
    return true;
  for (std::int32_t i = 0; i < ParameterCount(); ++i)
    if (parameterPending_[static_cast<std::size_t>(i)].load())
      return true;
  return false;
}

// Becomes the applier and applies, or leaves the work to the thread applying.
// The flags are set before the attempt and looked at again after letting go
// (sequentially consistent on both sides), so a request made while this
// thread was letting go is never left behind.
//  - An audio thread never waits: finding another thread applying, it leaves
//    its change to that one; otherwise it runs only the applications it asked
//    for, each once (and again those its own handlers asked for meanwhile).
//  - Every other thread takes the control lock, which only such threads take,
//    so they apply one after the other; the applier's place it then only has
//    to wait for while an audio thread holds it (that short, bounded run).
//    It applies everything pending until nothing is left.
//  - A thread that is the applier already (a handler's own request) leaves
//    the request to its own run, further out.
// The first error a handler raised reaches the caller after the run, as from a
// handler run directly.
void TVSTModule::RunApplications(TScope &scope) {
  const std::thread::id self = std::this_thread::get_id();
  if (applier_.load() == self)
    return;
  std::exception_ptr failure;
  if (IsAudioThread(self)) {
    std::thread::id none;
    if (applier_.compare_exchange_strong(none, self)) {
      const TScope::THeld held(scope);
      for (std::uint64_t mine; (mine = std::exchange(scope.Requests(), 0)) != 0;)
        RunPendingApplications(scope, mine, failure);
      applier_.store(std::thread::id());
    }
    scope.Requests() = 0;
  } else {
    const TScope::TLock<TTurnLock> control(scope, controlLock_);
    scope.Requests() = 0;
    do {
      for (std::thread::id none; !applier_.compare_exchange_weak(none, self); none = std::thread::id())
        std::this_thread::yield();
      const TScope::THeld held(scope);
      RunPendingApplications(scope, kEveryRequest, failure);
      applier_.store(std::thread::id());
    } while (ApplicationsPending());
  }
  if (failure)
    std::rethrow_exception(failure);
}

bool TVSTModule::IsAudioThread(std::thread::id thread) const {
  for (const auto &slot : audioThreads_)
    if (slot.load(std::memory_order_relaxed) == thread)
      return true;
  return false;
}

void TVSTModule::NoteAudioThread() {
  const std::thread::id self = std::this_thread::get_id();
  if (IsAudioThread(self))
    return;
  for (auto &slot : audioThreads_) {
    std::thread::id none;
    if (slot.compare_exchange_strong(none, self, std::memory_order_relaxed))
      return;
  }
  // More threads than slots have processed: the others count as control
  // threads (they apply what they store, waiting their turn).
}

// Each pending application among `only` once, with the values current now;
// for a control thread (`only` every request) again while any came in
// meanwhile.
// Each handler's error is trapped, so the others still run; the first is kept
// in `failure`. A parameter's handlers run as inside a parameter set of this
// thread's (the re-entry guard), wherever the value came from.
void TVSTModule::RunPendingApplications(TScope &scope, std::uint64_t only, std::exception_ptr &failure) {
  const auto fail = [&failure] {
    if (!failure)
      failure = std::current_exception();
  };
  const bool once = only != kEveryRequest;
  for (bool ran = true; ran;) {
    ran = false;
    if ((only & kSampleRateRequest) != 0 && sampleRatePending_.exchange(false)) {
      ran = true;
      if (settings_.OnSampleRateChange) {
        try {
          settings_.OnSampleRateChange(*this, SampleRate());
        } catch (...) {
          fail();
        }
      }
    }
    for (std::int32_t i = 0; i < ParameterCount(); ++i) {
      if ((only & (std::uint64_t{1} << i)) == 0 || !parameterPending_[static_cast<std::size_t>(i)].exchange(false))
        continue;
      ran = true;
      const bool outer = !scope.InParameterSet();
      scope.SetInParameterSet(true);
      try {
        RunParameterHandlers(i, GetParameter(i));
      } catch (...) {
        fail();
      }
      if (outer)
        scope.SetInParameterSet(false);
    }
    if ((only & kModuleRequest) != 0 && modulePending_.exchange(false)) {
      ran = true;
      try {
        ApplyModuleChange();
      } catch (...) {
        fail();
      }
    }
    if (once)
      break;
  }
}

// Only on the editor's thread, and never while this thread is the applier
// (no editor work inside an application).
void TVSTModule::ShowAcceptedOnEditorThread() {
  if (applier_.load() == std::this_thread::get_id())
    return;
  TEditorAccess access(*this);
  if (IEditorWindow *window = access.Window())
    window->ShowAcceptedChanges();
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

void TVSTModule::SetParameter(std::int32_t index, float value) { SetParameterOf(index, value, false); }

bool TVSTModule::SetParameterOf(std::int32_t index, float value, bool fromSelection) {
  TScope scope(threads_);
  const TParameterSetGuard guard(*this, scope);
  if (!guard.Entered())
    return true;
  if (index < 0 || index >= ParameterCount())
    throw EModuleError(kIndexOutOfBounds);
  StoreParameter(index, value, !fromSelection);
  RequestParameterChange(scope, index);
  RunApplications(scope);
  ShowAcceptedOnEditorThread();
  return true;
}

void TVSTModule::SetParameterAutomated(std::int32_t index, float value) {
  if (index >= ParameterCount())
    return;
  if (settings_.AutomationStyle == TAutomationStyle::asNotifyThenHandle) {
    SetParameterNotifyingFirst(index, value, false);
    return;
  }
  TScope scope(threads_);
  SetParameter(index, value);
  // Sent even when the guard swallowed the call (an editor control's echo);
  // made once this thread holds no lock of ours, so a nested call's notice
  // comes before the one of the call it is nested in.
  if (index >= 0 && settings_.ParameterProperties[static_cast<std::size_t>(index)].CanBeAutomated)
    scope.NotifyHost({THostNotice::kAutomate, index, ParameterToHost(index, value)});
}

// The second copy: guarded as a whole; store, automation notice, change
// handlers, repaint mark. The handlers run with the value current when they
// run, so should another thread store a newer value of the parameter
// meanwhile, the handlers' state follows the latest stored value.
bool TVSTModule::SetParameterNotifyingFirst(std::int32_t index, float value, bool fromSelection) {
  TScope scope(threads_);
  const TParameterSetGuard guard(*this, scope);
  if (!guard.Entered())
    return true;
  if (index < 0)
    throw EModuleError(kIndexOutOfBounds);
  const auto slot = static_cast<std::size_t>(index);
  StoreParameter(index, value, !fromSelection);
  if (settings_.ParameterProperties[slot].CanBeAutomated)
    scope.NotifyHost({THostNotice::kAutomate, index, ParameterToHost(index, value)});
  RequestParameterChange(scope, index);
  RunApplications(scope);
  ShowAcceptedOnEditorThread();
  return true;
}

// A value arriving from the host (set-parameter entry, program selection), by
// the path the automation style prescribes.
bool TVSTModule::ApplyParameterFromHost(std::int32_t index, float value, bool fromSelection) {
  if (settings_.AutomationStyle == TAutomationStyle::asNotifyThenHandle)
    return index >= ParameterCount() || SetParameterNotifyingFirst(index, value, fromSelection);
  return SetParameterOf(index, value, fromSelection);
}

void TVSTModule::HostSetParameter(std::int32_t index, float normalized) {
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

float TVSTModule::HostGetParameter(std::int32_t index) const { return ParameterToHost(index, GetParameter(index)); }

std::string TVSTModule::ParameterDisplay(std::int32_t index) {
  std::string text = FloatToText(GetParameter(index));
  const TParameterProperties &p = settings_.ParameterProperties[static_cast<std::size_t>(index)];
  if (p.OnCustomParameterDisplay)
    p.OnCustomParameterDisplay(*this, index, text);
  return text;
}

bool TVSTModule::TextToParameter(std::int32_t index, const std::string &text) {
  float value = 0.0f;
  if (!TextToFloat(text, value))
    return false;
  SetParameterAutomated(index, value);
  return true;
}

// --- Programs -------------------------------------------------------------------------

std::atomic<float> &TVSTModule::ProgramSlot(std::int32_t program, std::int32_t index) const {
  return programValues_[static_cast<std::size_t>(program) * settings_.ParameterProperties.size() +
                        static_cast<std::size_t>(index)];
}

void TVSTModule::SetProgramValue(std::int32_t program, std::int32_t index, float value) {
  if (program < 0 || program >= ProgramCount() || index < 0 || index >= ParameterCount())
    throw EModuleError(kIndexOutOfBounds);
  ProgramSlot(program, index).store(value, std::memory_order_relaxed);
  // The current program's values are the current parameter values, unless the
  // module keeps its programs apart from them (OverwritePrograms off).
  if (settings_.OverwritePrograms && program == CurrentProgram())
    currentValues_[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
}

float TVSTModule::ProgramValue(std::int32_t program, std::int32_t index) const {
  if (program < 0 || program >= ProgramCount() || index < 0 || index >= ParameterCount())
    throw EModuleError(kIndexOutOfBounds);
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

// Each value is an application of its own, and no lock is held while the
// host hears of a value (the second copy's notices) or of the selection. One
// thread applies selections at a time; a selection made meanwhile on another
// thread is left to it (ThreadModel.h).
bool TVSTModule::SelectProgram(std::int32_t program) {
  if (program < 0 || program >= ProgramCount())
    return false;
  std::int32_t current = CurrentProgram();
  do {
    if (current == program)
      return false;
  } while (!currentProgram_.compare_exchange_weak(current, program));
  TScope scope(threads_);
  selectionPending_.store(true);
  // The flag is looked at again after letting go, so a selection handed over
  // while this thread was finishing is never left behind. What is applied is
  // the current program at that moment: the newest selection's.
  while (selectionPending_.load() && !selecting_.exchange(true)) {
    while (selectionPending_.exchange(false))
      ApplySelection(CurrentProgram());
    selecting_.store(false);
  }
  MarkEditorForRepaint();
  scope.NotifyHost({THostNotice::kUpdateDisplay});
  return true;
}

// The program's stored values in index order; a newer selection waiting
// stops this one before its next value (the caller's loop starts it).
void TVSTModule::ApplySelection(std::int32_t program) {
  try {
    for (std::int32_t i = 0; i < ParameterCount(); ++i) {
      if (selectionPending_.load())
        return;
      if (!ApplyParameterFromHost(i, ProgramSlot(program, i).load(std::memory_order_relaxed), true))
        return;
    }
  } catch (...) {
    // The first failure ends the application; the program stays current.
  }
}

// --- Audio ------------------------------------------------------------------------------

bool TVSTModule::SetSampleRate(float rate) {
  // A rate that is no positive finite number is refused.
  if (!(rate > 0.0f) || !std::isfinite(rate))
    return false;
  // The handler retunes what the parameter handlers tune: an application,
  // run here or by the thread applying at this moment (ThreadModel.h).
  TScope scope(threads_);
  if (sampleRate_.exchange(rate, std::memory_order_relaxed) == rate)
    return true;
  RequestSampleRateChange(scope);
  RunApplications(scope);
  return true;
}

bool TVSTModule::SetBlockSize(std::int64_t size) {
  if (size <= 0 || size > INT32_MAX)
    return false;
  blockSize_.store(static_cast<std::int32_t>(size), std::memory_order_relaxed);
  return true;
}

std::string TVSTModule::ChannelName(bool input, std::int32_t index, bool shortForm) {
  const std::string number = std::to_string(index + 1);
  if (shortForm)
    return (input ? "In" : "Out") + number;
  return (input ? "Input #" : "Output #") + number;
}

float TVSTModule::Vu() {
  if (!settings_.OnGetVU)
    return 0.0f;
  float vu = 0.0f;
  settings_.OnGetVU(*this, vu);
  return vu;
}

void TVSTModule::Process(float **inputs, float **outputs, std::int32_t frames, bool replacing) noexcept {
  NoteAudioThread();
  if (frames <= 0 || inputs == nullptr || outputs == nullptr)
    return;
  // Every routine runs with flush-to-zero, denormals-are-zero and full x87
  // precision, whatever the host thread set; the host's state is back on return.
  const nimbrel::TAudioFpuGuard fpu;
  for (std::int32_t c = 0; c < settings_.NumInputs; ++c)
    if (inputs[c] == nullptr)
      return;
  for (std::int32_t c = 0; c < settings_.NumOutputs; ++c)
    if (outputs[c] == nullptr)
      return;
  const TProcessAudioEvent routine = replacing ? settings_.OnProcessReplacing : settings_.OnProcess;
  if (routine == nullptr) {
    // No routine: a replacing call still owes the host defined output.
    if (replacing)
      for (std::int32_t c = 0; c < settings_.NumOutputs; ++c)
        std::fill_n(outputs[c], frames, 0.0f);
    return;
  }
  try {
    routine(*this, inputs, outputs, frames);
  } catch (...) {
    // Nothing escapes into the host.
  }
}

} // namespace nimbrel::plugin
