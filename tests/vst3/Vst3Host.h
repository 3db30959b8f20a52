#pragma once
// Our small VST 3 test host: loads a bundle's binary through its entries
// (ModuleEntry, GetPluginFactory), makes the plug-in's class through the
// factory and drives it as hosts do: the component initialised, asked for
// its processor, controller and unit information, set up, activated,
// processing switched on, blocks with parameter queues, states through
// memory streams, a component handler that records what the plug-in tells
// it, and (for the editor tests) a plug-in frame with a run loop whose timers
// the test serves. It speaks only our declarations of the interface
// (vst3/Vst3Abi.h); nothing of the adapter is linked.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vst3/Vst3Abi.h"

namespace nimbrel::test::vst3host {

using namespace nimbrel::vst3;

// The binary inside a bundle as this platform's host looks for it.
std::string BundleBinary(const std::string &bundle);
// NIMBREL_PLUGIN_DIR/<name>.vst3
std::string BundlePath(const std::string &name);

// A reference to an interface, released when it goes.
template <class I> class TRef {
public:
  TRef() = default;
  explicit TRef(I *p) : p_(p) {}
  TRef(const TRef &) = delete;
  TRef &operator=(const TRef &) = delete;
  TRef(TRef &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  TRef &operator=(TRef &&o) noexcept {
    if (this != &o) {
      Reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ~TRef() { Reset(); }
  void Reset() {
    if (p_ != nullptr)
      std::exchange(p_, nullptr)->release();
  }
  I *Get() const { return p_; }
  I *operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

private:
  I *p_ = nullptr;
};

// What queryInterface hands back for `iid`, or null.
template <class I> TRef<I> Query(FUnknown *object, const TInterfaceId &iid) {
  void *obj = nullptr;
  if (object == nullptr || object->queryInterface(iid.bytes, &obj) != kResultOk)
    return TRef<I>();
  return TRef<I>(static_cast<I *>(obj));
}

// A loaded module: dlopen, ModuleEntry, GetPluginFactory; on destruction the
// factory is released, ModuleExit called and the library closed.
class TModule {
public:
  explicit TModule(const std::string &bundle);
  ~TModule();
  TModule(const TModule &) = delete;
  TModule &operator=(const TModule &) = delete;

  IPluginFactory *Factory() const { return factory_; }
  void *Symbol(const char *name) const;
  // The first class's identifier.
  TInterfaceId ClassId() const;

private:
  void *library_ = nullptr;
  IPluginFactory *factory_ = nullptr;
};

// A stream in memory.
class TMemoryStream final : public IBStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}
  tresult NIMBREL_VST3CALL queryInterface(const TUID iid, void **obj) override;
  uint32 NIMBREL_VST3CALL addRef() override { return 1; }
  uint32 NIMBREL_VST3CALL release() override { return 1; }
  tresult NIMBREL_VST3CALL read(void *buffer, int32 numBytes, int32 *numBytesRead) override;
  tresult NIMBREL_VST3CALL write(void *buffer, int32 numBytes, int32 *numBytesWritten) override;
  tresult NIMBREL_VST3CALL seek(int64 pos, int32 mode, int64 *result) override;
  tresult NIMBREL_VST3CALL tell(int64 *pos) override;

  const std::vector<std::uint8_t> &Bytes() const { return data_; }
  void Rewind() { position_ = 0; }
  // At most this many bytes per read call (0: no limit), as a host's stream
  // over a file may hand them.
  void LimitReads(int32 bytes) { readLimit_ = bytes; }

private:
  std::vector<std::uint8_t> data_;
  std::size_t position_ = 0;
  int32 readLimit_ = 0;
};

// One parameter's points in a block.
class TParamQueue final : public IParamValueQueue {
public:
  explicit TParamQueue(ParamID id) : id_(id) {}
  tresult NIMBREL_VST3CALL queryInterface(const TUID iid, void **obj) override;
  uint32 NIMBREL_VST3CALL addRef() override { return 1; }
  uint32 NIMBREL_VST3CALL release() override { return 1; }
  ParamID NIMBREL_VST3CALL getParameterId() override { return id_; }
  int32 NIMBREL_VST3CALL getPointCount() override { return static_cast<int32>(points_.size()); }
  tresult NIMBREL_VST3CALL getPoint(int32 index, int32 &sampleOffset, ParamValue &value) override;
  tresult NIMBREL_VST3CALL addPoint(int32 sampleOffset, ParamValue value, int32 &index) override;

private:
  ParamID id_;
  std::vector<std::pair<int32, ParamValue>> points_;
};

// A block's parameter changes.
class TParameterChanges final : public IParameterChanges {
public:
  tresult NIMBREL_VST3CALL queryInterface(const TUID iid, void **obj) override;
  uint32 NIMBREL_VST3CALL addRef() override { return 1; }
  uint32 NIMBREL_VST3CALL release() override { return 1; }
  int32 NIMBREL_VST3CALL getParameterCount() override { return static_cast<int32>(queues_.size()); }
  IParamValueQueue *NIMBREL_VST3CALL getParameterData(int32 index) override;
  IParamValueQueue *NIMBREL_VST3CALL addParameterData(const ParamID &id, int32 &index) override;

  // A point for `id` at `offset` (its queue made on first use).
  void Add(ParamID id, int32 offset, ParamValue value);
  bool Empty() const { return queues_.empty(); }

private:
  std::vector<std::unique_ptr<TParamQueue>> queues_;
};

// Records the component handler's calls.
class TComponentHandler final : public IComponentHandler {
public:
  struct TEdit {
    char kind; // 'b'egin, 'p'erform, 'e'nd
    ParamID id;
    ParamValue value;
  };
  tresult NIMBREL_VST3CALL queryInterface(const TUID iid, void **obj) override;
  uint32 NIMBREL_VST3CALL addRef() override { return ++references; }
  uint32 NIMBREL_VST3CALL release() override { return --references; }
  tresult NIMBREL_VST3CALL beginEdit(ParamID id) override;
  tresult NIMBREL_VST3CALL performEdit(ParamID id, ParamValue valueNormalized) override;
  tresult NIMBREL_VST3CALL endEdit(ParamID id) override;
  tresult NIMBREL_VST3CALL restartComponent(int32 flags) override;

  std::vector<TEdit> edits;
  std::vector<int32> restarts;
  int references = 0;
};

// An instance of the module's class, driven as a host drives it.
class TInstance {
public:
  explicit TInstance(TModule &module);
  ~TInstance();
  TInstance(const TInstance &) = delete;
  TInstance &operator=(const TInstance &) = delete;

  IComponent *Component() const { return component_.Get(); }
  IAudioProcessor *Processor() const { return processor_.Get(); }
  IEditController *Controller() const { return controller_.Get(); }
  IUnitInfo *Units() const { return units_.Get(); }
  TComponentHandler &Handler() { return handler_; }

  // setupProcessing (32-bit samples, real time), setActive, setProcessing.
  void Start(double rate, int32 maxBlock);
  void Stop();

  // One block of stereo audio; null pointers pass as the host gives them.
  tresult Process(const float *left, const float *right, float *outLeft, float *outRight, int32 frames,
                  IParameterChanges *changes = nullptr, uint64 inputSilence = 0, uint64 *outputSilence = nullptr,
                  IParameterChanges *outputChanges = nullptr);

  // The parameter's id at list position `index`, and the position of an id.
  ParamID IdAt(int32 index);
  ParameterInfo Info(int32 index);
  int32 IndexOf(ParamID id);
  std::string Title(int32 index);
  // The display text of `normalized`.
  std::string Display(ParamID id, ParamValue normalized);

  std::vector<std::uint8_t> State();
  tresult SetState(std::vector<std::uint8_t> bytes);

private:
  TComponentHandler handler_;
  TRef<IComponent> component_;
  TRef<IAudioProcessor> processor_;
  TRef<IEditController> controller_;
  TRef<IUnitInfo> units_;
  bool started_ = false;
};

// A plug-in frame with a run loop (Linux): the timers the view registers are
// served by the test's calls of RunTimers; resize requests are recorded.
class TPlugFrame final : public IPlugFrame, public IRunLoop {
public:
  tresult NIMBREL_VST3CALL queryInterface(const TUID iid, void **obj) override;
  uint32 NIMBREL_VST3CALL addRef() override { return ++references; }
  uint32 NIMBREL_VST3CALL release() override { return --references; }
  tresult NIMBREL_VST3CALL resizeView(IPlugView *view, ViewRect *newSize) override;
  tresult NIMBREL_VST3CALL registerEventHandler(IEventHandler *handler, FileDescriptor fd) override;
  tresult NIMBREL_VST3CALL unregisterEventHandler(IEventHandler *handler) override;
  tresult NIMBREL_VST3CALL registerTimer(ITimerHandler *handler, TimerInterval milliseconds) override;
  tresult NIMBREL_VST3CALL unregisterTimer(ITimerHandler *handler) override;

  void RunTimers();

  std::vector<std::pair<ITimerHandler *, TimerInterval>> timers;
  std::vector<ViewRect> resizes;
  int references = 0;
};

// UTF-16 to UTF-8 (the test's own, ASCII is enough) and back.
std::string Narrow(const char16 *text);
std::u16string Widen(const std::string &text);

} // namespace nimbrel::test::vst3host
