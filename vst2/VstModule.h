#pragma once
// The VST 2 module framework: the base class of a plug-in module, the effect
// record it hands to the host, and the entry glue.
//
// How a plug-in uses it
// ---------------------
//   class TMyModule : public vst2::TVSTModule {     // or vst2::TVST2Module
//   public:
//     TMyModule() {
//       vst2::TModuleSettings s;
//       s.Flags = vst2::effFlagsHasEditor | vst2::effFlagsCanReplacing;
//       s.UniqueID = vst2::FourCC('A', 'b', 'c', 'd');
//       s.EffectName = "..."; s.VendorName = "..."; s.CanDos = {"2in2out"};
//       s.Programs = {{"First"}, {"Second"}};
//       s.ParameterProperties = {{.DisplayName = "Gain", .Min = 0, .Max = 2,
//                                 .OnParameterChange = vst2::Bind(this, &TMyModule::GainChange)}};
//       s.OnCreate = vst2::Bind(this, &TMyModule::VST2ModuleCreate);
//       s.OnProcess = s.OnProcessReplacing = vst2::Routine<&TMyModule::ProcessBlock>;
//       ApplySettings(std::move(s));   // last statement of the constructor
//     }
//   };
//   extern "C" NIMBREL_VST_EXPORT vst2::AEffect *VSTPluginMain(vst2::HostCallback host) {
//     return vst2::CreateEffect<TMyModule>(host);
//   }
//
// The processing routine is fixed by the sheet: what a block does is decided
// by the engine settings the routine takes up at its start (ThreadModel.h).
//
// ApplySettings runs the construction sequence: the sheet is read (programs
// start with every value 0), the sheet's current program is selected through
// the ordinary program selection (so every change handler runs once with 0),
// then OnInitialize, then OnCreate. CreateEffect then connects to the host.
//
// The record's `object` field leads from the record to its module; `user`
// belongs to the host and is never written here (see CreateEffect).
//
// Plug-in code never sees an opcode: it works through SetParameter,
// SetParameterAutomated, GetParameter, the program value store,
// RequestModuleChange (with its ApplyModuleChange), EditorForm and the events
// of the sheet.
//
// The editor seam
// ---------------
// A module's library never links its editor library (which links the module).
// The module takes a TEditorFactory<TModule> in its constructor; its
// OnEditOpen handler makes the window with it. The plug-in's entry, which
// links both, hands the editor library's factory to CreateEffect.
//
// Editor
// ------
// effEditOpen calls OnEditOpen; the window it hands back becomes EditorForm
// only after the handler returns, is attached to the host's window (or, after
// the headless select request, to none) and asked to repaint. Opening while an
// editor is open closes the old one first (OnEditClose, free), then opens anew
// in the parent now given. A window that cannot be attached is closed again at
// once, OnEditClose included, and the request answers 0. effEditIdle turns
// the repaint mark into a repaint and forwards the idle call to the window.
// effEditClose raises OnEditClose, then frees the window; without an editor it
// does nothing. Closing the plug-in frees an open window without OnEditClose.
//
// Host input that is not sound
// ----------------------------
// A set-parameter call with an index outside the list or a value that is no
// finite number is ignored; get-parameter of a bad index answers 0. A sample
// rate that is not a positive finite number and a block size <= 0 (or beyond
// 32 bits) are refused (answer 0). A text to parameter that is no number, or
// whose value lies beyond the float range, answers 0. Texts are copied into
// host buffers bounded by the sizes in VstAbi.h and read from the host up to
// 256 bytes; null pointers answer 0. A process call with frames <= 0, a null
// channel array or a null channel does nothing (the routine never sees one);
// with no routine in the sheet the replacing entry writes silence. Unknown
// requests answer 0. The record is invalid once effClose has answered.
//
// Floating-point state
// --------------------
// The process entries run the routine under nimbrel::TAudioFpuGuard: flush-to-
// zero, denormals-are-zero and 64-bit x87 precision for the block, the host
// thread's MXCSR and x87 control word restored on return.
//
// Threads
// -------
// Hosts call the dispatcher and set-parameter from several threads (window
// thread, automation thread) while the audio thread processes. How changes
// travel and who may wait for whom is vst2/ThreadModel.h: parameter values are
// atomics; the change handlers run as applications, one thread at a time,
// and a thread that finds another one applying leaves its change to it and
// returns; no audio entry and no set-parameter call waits for anything;
// editor requests have a lock of their own; the host is never called while a
// lock of ours is held.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/FpuGuard.h"
#include "vst2/EditorWindow.h"
#include "vst2/ModuleSettings.h"
#include "vst2/ThreadModel.h"
#include "vst2/VstAbi.h"
#include "vst2/VstError.h"

#if defined(_WIN32)
#define NIMBREL_VST_EXPORT __declspec(dllexport)
#else
#define NIMBREL_VST_EXPORT __attribute__((visibility("default")))
#endif

namespace nimbrel::vst2 {

class TVSTModule {
public:
  TVSTModule();
  virtual ~TVSTModule();
  TVSTModule(const TVSTModule &) = delete;
  TVSTModule &operator=(const TVSTModule &) = delete;

  // --- The record and the host ------------------------------------------------
  AEffect *Effect() { return &effect_; }
  // The module behind a record, or null for a null or foreign record.
  static TVSTModule *FromEffect(AEffect *effect);

  // Keep the host callback, then ask the host its version; an answer of 0
  // (a null callback included) raises "AudioMaster Error".
  void Connect(THostCallback host);
  // Keep the host callback without asking anything.
  void KeepHost(THostCallback host);
  bool HasHost() const { return host_.load(std::memory_order_acquire) != nullptr; }
  // Call the host; 0 when no host callback is held. Never throws.
  VstIntPtr CallHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void *ptr = nullptr,
                     float opt = 0.0f);

  // --- Parameters, in parameter units -------------------------------------------
  // A sheet may name up to this many parameters (ApplySettings refuses more).
  static constexpr std::size_t kMaxParameters = 62;
  std::int32_t ParameterCount() const { return static_cast<std::int32_t>(settings_.ParameterProperties.size()); }
  const TParameterProperties &ParameterProperties(std::int32_t index) const; // "Index out of bounds"

  // One parameter application: the store into the current values (and the
  // current program when OverwritePrograms), the parameter's change handler,
  // the module-level one and the repaint mark. A call made on a thread that is
  // already inside one on this module returns at once (the re-entry guard).
  // Index outside the list: "Index out of bounds".
  void SetParameter(std::int32_t index, float value);
  // SetParameter plus the host's automation notice, ordered by AutomationStyle.
  // An index >= ParameterCount is ignored.
  void SetParameterAutomated(std::int32_t index, float value);
  // The current value; 0 for an index outside the list. Safe on any thread.
  float GetParameter(std::int32_t index) const;

  // Host's normalized value to parameter units: Min + v x (Max - Min) in
  // extended precision, rounded to float, not clamped.
  float HostToParameter(std::int32_t index, float normalized) const;
  // The host's set-parameter entry after its mapping: a value in parameter
  // units applied by the path the automation style gives (SetParameter, or
  // SetParameterAutomated), with the entry's checks (an index outside the list
  // or a value that is no finite number is ignored). For hosts whose controls
  // speak parameter units (the LV2 edition's control ports): not every value
  // in Min..Max is Min + v x (Max - Min) of some float v, so they cannot all
  // travel through the entry's 0..1 scale.
  void SetParameterFromHost(std::int32_t index, float value);
  // Parameter units to the host's scale: (value - Min) / (Max - Min) in extended
  // precision, rounded to float, clamped to 0..1; 0 for a bad index, NaN or Max == Min.
  float ParameterToHost(std::int32_t index, float value) const;

  // Asks for the module's own application (ApplyModuleChange), for plug-in
  // code that changes what the handlers change from outside a handler (an
  // editor opening, say): it runs now, or, when another thread is applying
  // at this moment, on that thread before it lets go. Several requests made
  // before it runs are served by one run, which sees the latest state.
  void RequestModuleChange();

  // --- Programs -----------------------------------------------------------------
  std::int32_t ProgramCount() const { return static_cast<std::int32_t>(settings_.Programs.size()); }
  std::int32_t CurrentProgram() const { return currentProgram_.load(std::memory_order_acquire); }
  // Program selection: served only for 0 <= p < ProgramCount and p != current;
  // applies the program's stored values in index order, one application each
  // (the first error ends that silently), marks the editor for repaint and
  // asks the host to refresh its display. Returns whether it was served. A
  // selection made while another thread is still applying an older one's
  // values is left to that thread, which goes on with the newer program.
  bool SelectProgram(std::int32_t program);
  // The program value store: writes one stored value, runs no handler.
  // A program or index outside its list: "Index out of bounds".
  void SetProgramValue(std::int32_t program, std::int32_t index, float value);
  float ProgramValue(std::int32_t program, std::int32_t index) const; // "Index out of bounds"
  std::string ProgramName(std::int32_t program) const;                 // "" outside the list
  void SetProgramName(std::int32_t program, const std::string &name);   // kept to 50 characters

  // --- Audio ----------------------------------------------------------------------
  float SampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
  VstInt32 BlockSize() const { return blockSize_.load(std::memory_order_relaxed); }
  VstInt32 NumInputs() const { return effect_.numInputs; }
  VstInt32 NumOutputs() const { return effect_.numOutputs; }

  // --- Editor -----------------------------------------------------------------------
  // The open editor window, or null (also while the open handler runs). Read
  // it inside an editor request (the open and close handlers) or on the
  // editor's thread.
  IEditorWindow *EditorForm() const { return editorForm_.get(); }
  // Ask for a repaint of the editor at the host's next editor-idle call.
  void MarkEditorForRepaint() { repaintMark_.store(true, std::memory_order_release); }

  const TModuleSettings &Settings() const { return settings_; }

  // Runs OnDestroy (trapped) and frees an open editor without OnEditClose.
  // Called once before the module is deleted (host close, failed connection).
  void Shutdown() noexcept;

protected:
  // Reads the sheet and runs the construction sequence; call it once, as the
  // last statement of the plug-in's constructor. Errors propagate (the entry
  // glue turns them into a null record).
  void ApplySettings(TModuleSettings settings);

  // The module's own application, run for RequestModuleChange: serialised
  // with the change handlers, on whichever thread is applying.
  virtual void ApplyModuleChange() {}

private:
  friend struct TEffectEntries;
  friend class TThreadRecords;

  // The open window, on the editor's thread only (the thread of the latest
  // open, idle or headless request), held against other threads' editor
  // requests while this lives; null when not to be had.
  class TEditorAccess {
  public:
    explicit TEditorAccess(TVSTModule &module);
    TEditorAccess(const TEditorAccess &) = delete;
    TEditorAccess &operator=(const TEditorAccess &) = delete;
    IEditorWindow *Window() const { return lock_.Owns() ? module_.editorForm_.get() : nullptr; }

  private:
    TVSTModule &module_;
    TThreadRecords::TScope scope_;
    TThreadRecords::TScope::TLock<std::recursive_mutex> lock_;
  };

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void *ptr, float opt);
  void HostSetParameter(VstInt32 index, float normalized);
  float HostGetParameter(VstInt32 index);
  void Process(float **inputs, float **outputs, VstInt32 frames, bool replacing) noexcept;

  // Dispatcher helpers, each serving one group of requests.
  VstIntPtr TextRequest(VstInt32 opcode, VstInt32 index, void *ptr);
  VstIntPtr ProgramRequest(VstInt32 opcode, VstInt32 index, VstIntPtr value, void *ptr);
  VstIntPtr EditorRequest(VstInt32 opcode, VstIntPtr value, void *ptr, float opt);
  VstIntPtr VendorRequest(VstInt32 index, VstIntPtr value, void *ptr, float opt);
  VstIntPtr DescriptionRequest(VstInt32 opcode, VstInt32 index, void *ptr);
  bool SetSampleRate(float rate);
  bool SetBlockSize(VstIntPtr size);
  bool TextToParameter(VstInt32 index, const char *text);
  VstIntPtr CanDo(const char *text) const;
  std::string ParameterDisplay(std::int32_t index);

  bool OpenEditor(void *parent);
  void CloseEditor(bool raiseOnEditClose);
  void RaiseLifecycle(const TNotifyEvent &event) noexcept;

  using TScope = TThreadRecords::TScope;
  // `toProgram`: the value goes into the current program's slot too (when
  // OverwritePrograms); a program selection's own values do not.
  void StoreParameter(std::int32_t index, float value, bool toProgram = true);
  void RunParameterHandlers(std::int32_t index, float value);
  bool SetParameterOf(std::int32_t index, float value, bool fromSelection);
  bool SetParameterNotifyingFirst(std::int32_t index, float value, bool fromSelection);
  bool ApplyParameterFromHost(std::int32_t index, float value, bool fromSelection = false);
  std::atomic<float> &ProgramSlot(std::int32_t program, std::int32_t index) const;
  void ApplySelections(std::int32_t program);

  // The applications (ThreadModel.h): what is waiting to be applied, and the
  // one loop that applies it.
  void RequestParameterChange(TScope &scope, std::int32_t index);
  void RequestSampleRateChange(TScope &scope);
  void RunApplications(TScope &scope);
  void RunPendingApplications(TScope &scope, std::uint64_t only, std::exception_ptr &failure);
  bool ApplicationsPending() const;
  bool IsAudioThread(std::thread::id thread) const;
  void NoteAudioThread();
  // After a parameter set made on the editor's thread: the open editor takes
  // up what the handlers published, as a write made at once.
  void ShowAcceptedOnEditorThread();

  AEffect effect_{};
  TModuleSettings settings_;
  std::atomic<THostCallback> host_{nullptr};

  // Values: current values, and programs x parameters stored values.
  std::unique_ptr<std::atomic<float>[]> currentValues_;
  std::unique_ptr<std::atomic<float>[]> programValues_;
  std::vector<std::string> programNames_;
  std::atomic<std::int32_t> currentProgram_{-1};

  std::atomic<float> sampleRate_{44100.0f};
  std::atomic<VstInt32> blockSize_{1024};

  std::unique_ptr<IEditorWindow> editorForm_;
  ERect editorRect_{};
  std::atomic<bool> repaintMark_{false};
  std::atomic<std::thread::id> editorThread_{};
  bool headlessNext_ = false;
  bool shutDown_ = false;

  // Who is inside which entry, and the locks of ThreadModel.h.
  TThreadRecords threads_{*this};
  std::recursive_mutex editorLock_;   // editor requests; tried by TEditorAccess
  mutable std::mutex namesLock_;      // the program names, held only to copy one

  // The applications: the thread applying (none when idle), and what waits
  // for it. Each flag is set by the thread that stored the value and cleared
  // by the thread that applies it.
  std::atomic<std::thread::id> applier_{};
  // Serialises the applications of the control threads (every thread that
  // has not processed); no audio thread takes it.
  std::recursive_mutex controlLock_;
  // The threads that have called a process entry (ThreadModel.h).
  static constexpr int kAudioThreads = 16;
  std::atomic<std::thread::id> audioThreads_[kAudioThreads]{};
  std::unique_ptr<std::atomic<bool>[]> parameterPending_;
  std::atomic<bool> sampleRatePending_{false};
  std::atomic<bool> modulePending_{false};
  // Program selections: whether a thread is applying one, and the newest
  // program still to apply (-1: none).
  std::atomic<bool> selecting_{false};
  std::atomic<std::int32_t> selectionPending_{-1};
};

// The second framework copy: VST version 2300, SetParameterAutomated guarded
// as a whole with the notice before the change handler, and the host's
// set-parameter entry and program selection going through SetParameterAutomated.
class TVST2Module : public TVSTModule {
protected:
  void ApplySettings(TModuleSettings settings) {
    settings.VstVersion = 2300;
    settings.AutomationStyle = TAutomationStyle::asNotifyThenHandle;
    TVSTModule::ApplySettings(std::move(settings));
  }
};

// The seam between a module and its editor library: makes the editor window
// of `module` (null when none can be had). The module's OnEditOpen handler
// calls it; the plug-in's entry binds the editor library's factory.
template <class TModule> using TEditorFactory = std::function<std::unique_ptr<IEditorWindow>(TModule &module)>;

// How the entry glue connects the module to the host.
enum class TConnectMode {
  cmRequireHostVersion, // ask the host its version; 0 (or no callback) gives a null record
  cmKeepHost,           // keep the callback (may be null) and ask nothing
};

// Releases a module made by CreateEffect: Shutdown, then delete.
void ReleaseModule(TVSTModule *module) noexcept;

// The entry glue: construct (with `args`, e.g. the editor library's factory),
// connect, return the record. Any error gives null;
// a module whose construction finished but whose connection failed is released
// (OnDestroy runs) before null is returned.
//
// Mended host-compatibility fault: the entry used to store the module in the
// record's `user` field before asking the host its version. That field is the
// host's own: a host may take a non-null `user` in a callback as its object
// for the record, and one that does answers the version request of an
// unknown object with 0, so the entry returned null there and the plug-in
// could not be loaded. The framework finds its module through `object` only
// (TVSTModule::FromEffect); `user` stays null until the host sets it.
template <class TModule, class... TArgs>
AEffect *CreateEffect(THostCallback host, TConnectMode mode = TConnectMode::cmRequireHostVersion,
                      TArgs &&...args) noexcept {
  // Construction runs the change handlers and the first designs in extended
  // precision, whatever the host's thread set.
  const nimbrel::TPrecisionGuard precision;
  TVSTModule *module = nullptr;
  try {
    module = new TModule(std::forward<TArgs>(args)...);
  } catch (...) {
    return nullptr;
  }
  try {
    if (mode == TConnectMode::cmRequireHostVersion)
      module->Connect(host);
    else
      module->KeepHost(host);
    return module->Effect();
  } catch (...) {
    ReleaseModule(module);
    return nullptr;
  }
}

} // namespace nimbrel::vst2
