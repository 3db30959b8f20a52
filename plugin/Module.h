#pragma once
// The plug-in core: the base class of a plug-in module, as every plug-in
// format meets it. A module declares once what the plug-in is (its sheet:
// parameters with ranges, units and display texts, programs, the processing
// routine, the editor's events) and serves the operations a host adapter
// translates its format's requests into: parameters in the host's 0..1 scale
// or in parameter units, programs, sample rate and block size, a block of
// audio, the editor opened in a native parent window (its size and native
// handle), and notices to the host through IHost. The adapters are siblings
// over it: vst2/ (the VST 2 effect record and its entries), lv2/ (the LV2
// plug-in and UI descriptors) and vst3/ (the VST 3 component, controller and
// plug-in view). The core knows no format.
//
// How a plug-in uses it
// ---------------------
//   class TMyModule : public plugin::TVSTModule {     // or plugin::TVST2Module
//   public:
//     TMyModule() {
//       plugin::TModuleSettings s;
//       s.Flags = plugin::effFlagsHasEditor | plugin::effFlagsCanReplacing;
//       s.UniqueID = plugin::FourCC('A', 'b', 'c', 'd');
//       s.EffectName = "..."; s.VendorName = "..."; s.CanDos = {"2in2out"};
//       s.Programs = {{"First"}, {"Second"}};
//       s.ParameterProperties = {{.DisplayName = "Gain", .Min = 0, .Max = 2,
//                                 .OnParameterChange = plugin::Bind(this, &TMyModule::GainChange)}};
//       s.OnCreate = plugin::Bind(this, &TMyModule::VST2ModuleCreate);
//       s.OnProcess = s.OnProcessReplacing = plugin::Routine<&TMyModule::ProcessBlock>;
//       ApplySettings(std::move(s));   // last statement of the constructor
//     }
//   };
// and in the plug-in's entry file, the one factory every format's entry uses
// (vst2/Vst2Entries.h, lv2/Lv2Entries.h, vst3/Vst3Entries.h).
//
// The processing routine is fixed by the sheet: what a block does is decided
// by the engine settings the routine takes up at its start (ThreadModel.h).
//
// ApplySettings runs the construction sequence: the sheet is read (programs
// start with every value 0), the sheet's current program is selected through
// the ordinary program selection (so every change handler runs once with 0),
// then OnInitialize, then OnCreate. No host is attached yet: notices made
// during construction go nowhere.
//
// Plug-in code never sees a format: it works through SetParameter,
// SetParameterAutomated, GetParameter, the program value store,
// RequestModuleChange (with its ApplyModuleChange), EditorForm and the events
// of the sheet.
//
// The editor seam
// ---------------
// A module's library never links its editor library (which links the module).
// The module takes a TEditorFactory<TModule> in its constructor; its
// OnEditOpen handler makes the window with it. The plug-in's entry, which
// links both, hands the editor library's factory to the module.
//
// Editor
// ------
// OpenEditor calls OnEditOpen; the window it hands back becomes EditorForm
// only after the handler returns, is attached to the host's window (or, after
// SelectHeadless, to none) and asked to repaint. Opening while an editor is
// open closes the old one first (OnEditClose, free), then opens anew in the
// parent now given. A window that cannot be attached is closed again at once,
// OnEditClose included, and the request fails. EditorIdle turns the repaint
// mark into a repaint and forwards the idle call to the window. CloseEditor
// raises OnEditClose, then frees the window; without an editor it does
// nothing. Shutting the module down frees an open window without OnEditClose.
//
// Host input that is not sound
// ----------------------------
// A set-parameter call with an index outside the list or a value that is no
// finite number is ignored; get-parameter of a bad index answers 0. A sample
// rate that is not a positive finite number and a block size <= 0 (or beyond
// 32 bits) are refused. A text to parameter that is no number, or whose value
// lies beyond the float range, is refused. A process call with frames <= 0, a
// null channel array or a null channel does nothing (the routine never sees
// one); with no routine in the sheet the replacing call writes silence.
//
// Floating-point state
// --------------------
// Process runs the routine under nimbrel::TAudioFpuGuard: flush-to-zero,
// denormals-are-zero and 64-bit x87 precision for the block, the host
// thread's MXCSR and x87 control word restored on return. The adapters' other
// entries run under nimbrel::TPrecisionGuard.
//
// Threads
// -------
// Hosts call from several threads (window thread, automation thread) while
// the audio thread processes. How changes travel and who may wait for whom is
// plugin/ThreadModel.h: parameter values are atomics; the change handlers run
// as applications, one thread at a time; an audio thread never waits for
// anything; editor requests have a lock of their own; the host is never
// called while a lock of ours is held.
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
#include "plugin/EditorWindow.h"
#include "plugin/Host.h"
#include "plugin/ModuleError.h"
#include "plugin/ModuleSettings.h"
#include "plugin/ThreadModel.h"

namespace nimbrel::plugin {

class TVSTModule {
public:
  TVSTModule();
  virtual ~TVSTModule();
  TVSTModule(const TVSTModule &) = delete;
  TVSTModule &operator=(const TVSTModule &) = delete;

  // --- The host -----------------------------------------------------------------
  // The adapter that carries notices to the host (null: none). Attach before
  // any request is served; detach only where no other thread is inside.
  void AttachHost(IHost *host) { host_.store(host, std::memory_order_release); }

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
  // The host's set-parameter call in its 0..1 scale (mapped by HostToParameter;
  // a bad index or a value that is no finite number is ignored) and its
  // get-parameter call (ParameterToHost of the current value).
  void HostSetParameter(std::int32_t index, float normalized);
  float HostGetParameter(std::int32_t index) const;
  // The value's display text: the framework's number text, which the
  // parameter's OnCustomParameterDisplay may replace. Index in range.
  std::string ParameterDisplay(std::int32_t index);
  // A typed value (the system's decimal separator), applied through
  // SetParameterAutomated; false when the text is no number.
  bool TextToParameter(std::int32_t index, const std::string &text);

  // Asks for the module's own application (ApplyModuleChange), for plug-in
  // code that changes what the handlers change from outside a handler (an
  // editor opening, say): it runs now, or, when another thread is applying
  // at this moment, on that thread before it lets go. Several requests made
  // before it runs are served by one run, which sees the latest state.
  void RequestModuleChange();

  // --- Output values ---------------------------------------------------------------
  // What the plug-in reports as it runs (the sheet's OutputValues: a meter's
  // levels), for formats whose hosts show such values.
  std::int32_t OutputValueCount() const { return static_cast<std::int32_t>(settings_.OutputValues.size()); }
  const TOutputValueProperties &OutputValueProperties(std::int32_t index) const; // "Index out of bounds"
  // The value now, within Min..Max (Min for a value that is no number, 0 for
  // an index outside the list). Safe on an audio thread: no lock, no allocation.
  float OutputValue(std::int32_t index) const;
  // An adapter whose host shows the output values reports them for as long as
  // the instance runs: the plug-in then measures whether or not its editor is
  // open. Off until an adapter turns it on.
  void ReportOutputValues(bool on);
  bool OutputValuesReported() const { return outputValuesReported_.load(std::memory_order_relaxed); }
  // For a module that stands in for an instance its editor cannot reach (an
  // LV2 UI in a process of its own): the value the host reports that instance
  // gave, for the editor to show. A bad index or a value that is no number is
  // ignored.
  void ShowOutputValue(std::int32_t index, float value);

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
  std::string ProgramName(std::int32_t program) const;                // "" outside the list
  void SetProgramName(std::int32_t program, const std::string &name); // kept to 50 characters

  // --- Audio ----------------------------------------------------------------------
  float SampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
  std::int32_t BlockSize() const { return blockSize_.load(std::memory_order_relaxed); }
  std::int32_t NumInputs() const { return settings_.NumInputs; }
  std::int32_t NumOutputs() const { return settings_.NumOutputs; }
  // A rate that is no positive finite number is refused (false); a new rate
  // runs the sample-rate handler as an application.
  bool SetSampleRate(float rate);
  // A size <= 0 or beyond 32 bits is refused (false).
  bool SetBlockSize(std::int64_t size);
  // One block: `replacing` for the replacing call (which owes the host
  // defined output even without a routine). See "Host input" above. Never
  // throws; the calling thread counts as an audio thread from then on.
  void Process(float **inputs, float **outputs, std::int32_t frames, bool replacing) noexcept;
  // The calling thread is one of the module's audio threads from now on (as
  // after its first Process): for a format whose audio call applies control
  // changes before it processes.
  void NoteAudioThread();
  // The sheet's VU answer (0..1; 0 without OnGetVU).
  float Vu();
  // A channel's name as hosts list it: "Input #1", "Output #2" (short: "In1",
  // "Out2"); index from 0.
  static std::string ChannelName(bool input, std::int32_t index, bool shortForm);

  // --- Editor -----------------------------------------------------------------------
  // The open editor window, or null (also while the open handler runs). Read
  // it inside an editor request (the open and close handlers) or on the
  // editor's thread.
  IEditorWindow *EditorForm() const { return editorForm_.get(); }
  // Ask for a repaint of the editor at the host's next editor-idle call.
  void MarkEditorForRepaint() { repaintMark_.store(true, std::memory_order_release); }

  // The editor requests of a host (each holds the editor lock; the calling
  // thread becomes the editor's thread for open, idle and the headless
  // requests). OpenEditor: in the native window `parent` (an X11 Window id,
  // an HWND), or headless after SelectHeadless; false when there is no editor
  // or no window could be made. CloseEditor: false without an open editor.
  bool HasEditor() const;
  bool OpenEditor(void *parent);
  bool CloseEditor();
  bool EditorIdle();
  // The open editor's size in pixels; false without one.
  bool EditorSize(int &width, int &height);
  // The open editor's own native window (X11 Window id, HWND), 0 without one.
  std::uintptr_t EditorNativeHandle();
  // The scale a host adapter gives the editor: a factor of its pixels (1 =
  // 100 %, 1.5, 2; the editor draws at the nearest of 1, 1.5 and 2). 0, and
  // anything that is no positive finite number, means none given: the
  // desktop's scale applies (X11: Xft.dpi, else GDK_SCALE; Windows: the
  // monitor's DPI), else 1; NIMBREL_UI_SCALE in the environment overrides
  // them all (gui/UiScale.h holds the order). Kept for every later open.
  // With an editor open, the window takes the new scale at once; when its size
  // changes, EditorSize tells the new one, the host is asked to resize its
  // window (IHost::ResizeEditor, once this thread holds no lock of ours), and
  // the answer is true. A format calls it whenever its host tells a scale
  // (LV2's ui:scaleFactor option, a content-scale call), before or after the
  // editor opens, on the editor's thread.
  bool SetEditorScale(double scale);
  double EditorScale() const { return editorScale_.load(std::memory_order_acquire); }
  // The headless protocol (plugin/HeadlessEditor.h): the next OpenEditor
  // opens on the headless backend; the other requests go to the open window.
  void SelectHeadless();
  std::intptr_t HeadlessRequest(std::int32_t request, std::intptr_t value, void *ptr);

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

  // The plug-in's side of the output values: the value now (any thread; no
  // lock, no allocation), a value to show that another instance reported, and
  // the news that an adapter turned the reporting on or off.
  virtual float ReadOutputValue(std::int32_t) const { return 0.0f; }
  virtual void ShowReportedOutputValue(std::int32_t, float) {}
  virtual void OutputReportingChanged() {}

private:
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

  // A notice to the host now; none when no host is attached. Never throws.
  void NotifyHost(const THostNotice &notice);
  void CloseEditorLocked(bool raiseOnEditClose);
  // After the open window may have changed its size: asks the host to follow
  // when it did. Under the editor lock; the notice waits until the lock goes.
  bool ReportEditorSize(TThreadRecords::TScope &scope);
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
  void ApplySelection(std::int32_t program);

  // The applications (ThreadModel.h): what is waiting to be applied, and the
  // one loop that applies it.
  void RequestParameterChange(TScope &scope, std::int32_t index);
  void RequestSampleRateChange(TScope &scope);
  void RunApplications(TScope &scope);
  void RunPendingApplications(TScope &scope, std::uint64_t only, std::exception_ptr &failure);
  bool ApplicationsPending() const;
  bool IsAudioThread(std::thread::id thread) const;
  // After a parameter set made on the editor's thread: the open editor takes
  // up what the handlers published, as a write made at once.
  void ShowAcceptedOnEditorThread();

  TModuleSettings settings_;
  std::atomic<IHost *> host_{nullptr};

  // Values: current values, and programs x parameters stored values.
  std::unique_ptr<std::atomic<float>[]> currentValues_;
  std::unique_ptr<std::atomic<float>[]> programValues_;
  std::vector<std::string> programNames_;
  std::atomic<std::int32_t> currentProgram_{-1};

  std::atomic<bool> outputValuesReported_{false};
  std::atomic<float> sampleRate_{44100.0f};
  std::atomic<std::int32_t> blockSize_{1024};

  std::unique_ptr<IEditorWindow> editorForm_;
  // The size the host was last told of (at open, or through ResizeEditor);
  // a window whose size differs at an idle call has changed its scale.
  int editorWidth_ = 0, editorHeight_ = 0;
  std::atomic<double> editorScale_{0.0};
  std::atomic<bool> repaintMark_{false};
  std::atomic<std::thread::id> editorThread_{};
  bool headlessNext_ = false;
  bool shutDown_ = false;

  // Who is inside which entry, and the locks of ThreadModel.h.
  TThreadRecords threads_{*this};
  std::recursive_mutex editorLock_; // editor requests; tried by TEditorAccess
  mutable std::mutex namesLock_;    // the program names, held only to copy one

  // The applications: the thread applying (none when idle), and what waits
  // for it. Each flag is set by the thread that stored the value and cleared
  // by the thread that applies it.
  std::atomic<std::thread::id> applier_{};
  // Serialises the applications of the control threads (every thread that
  // has not processed), in the order they came; no audio thread takes it.
  TTurnLock controlLock_;
  // The threads that have called a process entry (ThreadModel.h).
  static constexpr int kAudioThreads = 16;
  std::atomic<std::thread::id> audioThreads_[kAudioThreads]{};
  std::unique_ptr<std::atomic<bool>[]> parameterPending_;
  std::atomic<bool> sampleRatePending_{false};
  std::atomic<bool> modulePending_{false};
  // Program selections: whether a thread is applying one, and whether a
  // selection (of the current program) is still to apply.
  std::atomic<bool> selecting_{false};
  std::atomic<bool> selectionPending_{false};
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

// Releases a module: Shutdown (OnDestroy), then delete.
struct TModuleRelease {
  void operator()(TVSTModule *module) const noexcept;
};
using TModulePtr = std::unique_ptr<TVSTModule, TModuleRelease>;

// Makes a module of class TModule with `args` (the editor library's factory)
// under full x87 precision, since construction runs the change handlers and
// the first designs in extended precision, whatever the host's thread set.
// Null when construction fails.
template <class TModule, class... TArgs> TModulePtr MakeModule(TArgs &&...args) noexcept {
  const nimbrel::TPrecisionGuard precision;
  try {
    return TModulePtr(new TModule(std::forward<TArgs>(args)...));
  } catch (...) {
    return nullptr;
  }
}

// A plug-in's one way to make its module, editor included (its entry file);
// every format's entry makes the module through it.
using TModuleFactory = TModulePtr (*)();

// The seam between a module and its editor library: makes the editor window
// of `module` (null when none can be had). The module's OnEditOpen handler
// calls it; the plug-in's entry binds the editor library's factory.
template <class TModule> using TEditorFactory = std::function<std::unique_ptr<IEditorWindow>(TModule &module)>;

} // namespace nimbrel::plugin
