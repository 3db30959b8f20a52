#pragma once
// TVst3Plugin: one plug-in instance seen through VST 3, the VST 3 edition's
// adapter over the plug-in core (plugin/Module.h), a sibling of the VST 2
// edition's (vst2/Vst2Effect.h) and the LV2 edition's (lv2/Lv2Instance.h).
//
// Single-component design: one object is the component, its audio processor,
// its edit controller and its unit information (IComponent, IAudioProcessor,
// IEditController, IUnitInfo), over one module. A host finds the controller
// by asking the component for IEditController; getControllerClassId answers
// that there is no separate controller class. The object cannot be split
// across processes or machines (its class does not claim to be
// distributable), and needs no connection between a processor and a
// controller.
//
// Parameters. Ids 0 .. P-1 are the module's parameters, in its order; then,
// where the module has more than one program, kProgramParamId (a list of the
// programs, flagged as the program change, behind the one program list of
// the root unit); then kBypassParamId (the bypass). A normalised value v maps
// to Min + v x (Max - Min) in extended precision, rounded to float, and a
// module's value back to double precision, so every float in Min..Max is
// reachable and survives the round trip. Names, units and texts are the
// core's: the display of the module's current value is ParameterDisplay (the
// VST 2 edition's text); another value's display comes from a second module
// of the plug-in's own, made on first need, that is never processed. Typed
// text is read as the core reads it (the same parser as TextToParameter) or,
// for a parameter with named steps, matched against those names.
//
// Changes. The audio thread applies a block's parameter changes at their
// offsets: the block is split where a change falls and each piece runs
// through the core's Process, so a block gives the samples the VST 2 edition
// gives for the same pieces with its set-parameter call between them. A
// change is applied with the core's SetParameterFromHost unless the module
// holds that very value already (the host's echo of a change the editor
// made). While the host has processing switched off, a value it sets on the
// controller (setParamNormalized) is applied at once; while it processes,
// the change reaches the module through the block's queues, as the host
// sends it there too. The editor's changes go to the host's component
// handler (begin, perform, end) from the editor's thread; nothing is sent to
// the host from the audio thread.
//
// Bypass. A bypassed plug-in passes its input through; switching fades
// between the processed and the dry signal over kBypassFadeFrames, so it
// never clicks. The module keeps processing while bypassed, so coming back
// is as smooth. The buffers for it are allocated in setupProcessing (and at
// construction, for a host that processes before it); process allocates
// nothing, and a block longer than they hold is run in pieces.
//
// Host input that is not sound. A block of no frames applies its parameter
// changes and processes nothing; missing or null buffers process nothing
// (missing input channels read silence, missing output channels are written
// to scratch); a double-precision block is refused. An input channel the
// host flags silent is read as silence; an output channel that holds only
// zeros is flagged silent. Latency and tail are zero.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "plugin/Module.h"
#include "vst3/Vst3Abi.h"
#include "vst3/Vst3Edition.h"

namespace nimbrel::vst3 {

class TVst3View;

class TVst3Plugin final : public IComponent,
                          public IAudioProcessor,
                          public IEditController,
                          public IUnitInfo,
                          public plugin::IHost {
public:
  static constexpr ParamID kProgramParamId = 1000;
  static constexpr ParamID kBypassParamId = 1001;
  static constexpr ProgramListID kProgramListId = 1;
  static constexpr std::int32_t kBypassFadeFrames = 256;
  static constexpr std::int32_t kDefaultBlock = 4096;
  static constexpr std::int32_t kMaxBlock = 16384;
  static constexpr std::int32_t kMaxQueues = 128;

  // Takes the module; refcount 1.
  TVst3Plugin(const TVst3Edition &edition, plugin::TModulePtr module);
  TVst3Plugin(const TVst3Plugin &) = delete;
  TVst3Plugin &operator=(const TVst3Plugin &) = delete;

  plugin::TVSTModule &Module() { return *module_; }

  // --- FUnknown ---
  tresult NIMBREL_VST3CALL queryInterface(const TUID iid, void **obj) override;
  uint32 NIMBREL_VST3CALL addRef() override;
  uint32 NIMBREL_VST3CALL release() override;

  // --- IPluginBase ---
  tresult NIMBREL_VST3CALL initialize(FUnknown *context) override;
  tresult NIMBREL_VST3CALL terminate() override;

  // --- IComponent ---
  tresult NIMBREL_VST3CALL getControllerClassId(TUID classId) override;
  tresult NIMBREL_VST3CALL setIoMode(IoMode mode) override;
  int32 NIMBREL_VST3CALL getBusCount(MediaType type, BusDirection dir) override;
  tresult NIMBREL_VST3CALL getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo &bus) override;
  tresult NIMBREL_VST3CALL getRoutingInfo(RoutingInfo &inInfo, RoutingInfo &outInfo) override;
  tresult NIMBREL_VST3CALL activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
  tresult NIMBREL_VST3CALL setActive(TBool state) override;
  // setState/getState serve both the component (its state) and the
  // controller (which keeps none of its own: see the .cpp).
  tresult NIMBREL_VST3CALL setState(IBStream *state) override;
  tresult NIMBREL_VST3CALL getState(IBStream *state) override;

  // --- IAudioProcessor ---
  tresult NIMBREL_VST3CALL setBusArrangements(SpeakerArrangement *inputs, int32 numIns, SpeakerArrangement *outputs,
                                              int32 numOuts) override;
  tresult NIMBREL_VST3CALL getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement &arr) override;
  tresult NIMBREL_VST3CALL canProcessSampleSize(int32 symbolicSampleSize) override;
  uint32 NIMBREL_VST3CALL getLatencySamples() override;
  tresult NIMBREL_VST3CALL setupProcessing(ProcessSetup &setup) override;
  tresult NIMBREL_VST3CALL setProcessing(TBool state) override;
  tresult NIMBREL_VST3CALL process(ProcessData &data) override;
  uint32 NIMBREL_VST3CALL getTailSamples() override;

  // --- IEditController ---
  tresult NIMBREL_VST3CALL setComponentState(IBStream *state) override;
  int32 NIMBREL_VST3CALL getParameterCount() override;
  tresult NIMBREL_VST3CALL getParameterInfo(int32 paramIndex, ParameterInfo &info) override;
  tresult NIMBREL_VST3CALL getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
  tresult NIMBREL_VST3CALL getParamValueByString(ParamID id, TChar *string, ParamValue &valueNormalized) override;
  ParamValue NIMBREL_VST3CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
  ParamValue NIMBREL_VST3CALL plainParamToNormalized(ParamID id, ParamValue plainValue) override;
  ParamValue NIMBREL_VST3CALL getParamNormalized(ParamID id) override;
  tresult NIMBREL_VST3CALL setParamNormalized(ParamID id, ParamValue value) override;
  tresult NIMBREL_VST3CALL setComponentHandler(IComponentHandler *handler) override;
  IPlugView *NIMBREL_VST3CALL createView(FIDString name) override;

  // --- IUnitInfo ---
  int32 NIMBREL_VST3CALL getUnitCount() override;
  tresult NIMBREL_VST3CALL getUnitInfo(int32 unitIndex, UnitInfo &info) override;
  int32 NIMBREL_VST3CALL getProgramListCount() override;
  tresult NIMBREL_VST3CALL getProgramListInfo(int32 listIndex, ProgramListInfo &info) override;
  tresult NIMBREL_VST3CALL getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
  tresult NIMBREL_VST3CALL getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                          String128 attributeValue) override;
  tresult NIMBREL_VST3CALL hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
  tresult NIMBREL_VST3CALL getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                               String128 name) override;
  UnitID NIMBREL_VST3CALL getSelectedUnit() override;
  tresult NIMBREL_VST3CALL selectUnit(UnitID unitId) override;
  tresult NIMBREL_VST3CALL getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                        UnitID &unitId) override;
  tresult NIMBREL_VST3CALL setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream *data) override;

  // --- For the view (on the host's UI thread) ---
  // The editor's size, known before it opens (measured once on the headless
  // backend); false when the plug-in has no editor.
  bool EditorSize(int &width, int &height);
  // The view is gone; another may be made.
  void ViewClosed();
  // The host's content scale (the view's setContentScaleFactor): the module's
  // editor scale; the size is measured again, and an open view asks its frame
  // to resize (ResizeEditor).
  void SetEditorScale(double scale);
  // What waits for the UI thread: the host's display refresh after a
  // program selection made on the audio thread.
  void ServeUiThread();

private:
  ~TVst3Plugin() override;

  // Parameter list positions: 0 .. P-1 the module's, then the program change
  // (when there is one), then the bypass.
  enum class TKind { kModule, kProgram, kBypass, kNone };
  TKind KindOf(ParamID id) const;
  std::int32_t SlotOf(ParamID id) const; // the position in normalized_, -1 for none
  const TParameterSteps *StepsOf(std::int32_t index) const;

  float UnitsOf(std::int32_t index, double normalized) const;
  double NormalizedOf(std::int32_t index, float units) const;
  std::int32_t ProgramOf(double normalized) const;
  std::string DisplayOf(std::int32_t index, float units);

  // Applying a host's change to the module (any thread), and refreshing what
  // the controller shows from the module.
  void ApplyModuleValue(std::int32_t index, float units);
  void ApplyProgram(std::int32_t program);
  // A program's stored values shown (the controller's side of a program
  // chosen while the host processes; the processor's, once it applied one).
  void ShowProgram(std::int32_t program);
  // The processor's side: the values a program gave in this block, as output
  // changes.
  void ReportProgramValues(IParameterChanges *changes);
  void RefreshShown();

  // The audio side.
  void ApplyPointsUpTo(std::int32_t frame);
  void RunPiece(std::int32_t at, std::int32_t frames);
  void Allocate(std::int32_t frames);
  bool OnAudioThread() const;
  bool HostIsApplying() const;

  // plugin::IHost: the editor's changes go to the component handler.
  void AutomateParameter(std::int32_t index, float normalized) override;
  void UpdateDisplay() override;
  bool ResizeEditor(std::int32_t width, std::int32_t height) override;

  const TVst3Edition &edition_;
  std::atomic<uint32> refCount_{1};
  plugin::TModulePtr module_;
  std::int32_t parameters_ = 0, programs_ = 0, inputs_ = 0, outputs_ = 0;
  bool hasProgramParam_ = false;
  std::vector<double> defaults_;
  std::unique_ptr<std::atomic<double>[]> normalized_; // what the controller shows, per position

  std::atomic<IComponentHandler *> handler_{nullptr};
  std::atomic<bool> processing_{false};
  std::atomic<bool> restartPending_{false};
  std::atomic<bool> viewOpen_{false};
  TVst3View *view_ = nullptr; // the view made last, while it lives (UI thread)
  std::atomic<std::thread::id> audioThread_{};
  std::atomic<bool> inProcess_{false};
  std::atomic<std::thread::id> applyingThread_{};
  std::atomic<bool> applying_{false};

  // The editor's size (measured once) and the second module for displays.
  std::mutex uiLock_;
  int editorWidth_ = 0, editorHeight_ = 0;
  plugin::TModulePtr probe_;

  // Bypass: the switch's target and the fade's position (1 = dry).
  std::atomic<bool> bypass_{false};
  float fade_ = 0.0f;

  // The audio side's buffers, allocated outside process.
  std::int32_t capacity_ = 0;
  std::vector<std::vector<float>> dry_, wet_;
  std::vector<float> silence_;
  std::vector<const float *> inBase_;
  std::vector<float *> outBase_;
  std::vector<const float *> inPiece_;
  std::vector<float *> outPiece_, wetPiece_;

  // The block's parameter queues, read in offset order.
  struct TCursor {
    IParamValueQueue *queue;
    std::int32_t slot;
    std::int32_t point, count;
    std::int32_t offset; // of the next point
    double value;        // of the next point
  };
  void ApplyPoint(TCursor &cursor);
  TCursor cursors_[kMaxQueues]{};
  std::int32_t cursorCount_ = 0;
  // Where in the block a program was applied (-1: none), and the block's last frame.
  std::int32_t programAppliedAt_ = -1, lastFrame_ = 0, programApplied_ = 0;
};

} // namespace nimbrel::vst3
