/*
 * A minimal VST 3 host for tests. It loads a bundle's platform binary, runs its entry function and
 * takes its factory, then builds an instance of the factory's first class and queries that object
 * for its processor, controller and unit information. The instance is driven in the host's order:
 * setupProcessing, setActive, setProcessing, then process calls with one stereo input bus and one
 * stereo output bus. Memory streams, parameter queues, a recording component handler and a plug-in
 * frame with a run loop are the host's side of those calls. The frame's timers fire only when the
 * test calls RunTimers.
 */
#include "tests/vst3/Vst3Host.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace nimbrel::test::vst3host {

// Takes the last path component and drops the last five characters, its ".vst3". For example,
// "dir/Twirlix.vst3" gives "dir/Twirlix.vst3/Contents/x86_64-linux/Twirlix.so" on Linux. With no
// '/', npos + 1 is 0 and the whole string is the file name.
std::string BundleBinary(const std::string &bundle) {
  const std::string file = bundle.substr(bundle.find_last_of('/') + 1);
  const std::string name = file.substr(0, file.size() - std::string(".vst3").size());
#if defined(_WIN64)
  return bundle + "/Contents/x86_64-win/" + name + ".vst3";
#elif defined(_WIN32)
  return bundle + "/Contents/x86-win/" + name + ".vst3";
#else
  return bundle + "/Contents/x86_64-linux/" + name + ".so";
#endif
}

std::string BundlePath(const std::string &name) { return std::string(NIMBREL_PLUGIN_DIR) + "/" + name + ".vst3"; }

// --- The module --------------------------------------------------------------------------

TModule::TModule(const std::string &bundle) {
#if defined(_WIN32)
  library_ = ::LoadLibraryA(BundleBinary(bundle).c_str());
  if (library_ == nullptr)
    throw std::runtime_error("cannot load " + bundle);
  // On Windows the entry function is InitDll and takes no argument. If it is missing or returns
  // false, the constructor throws below.
  auto init = reinterpret_cast<TInitDllProc>(Symbol("InitDll"));
  const bool entered = init != nullptr && init();
#else
  library_ = dlopen(BundleBinary(bundle).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr)
    throw std::runtime_error(std::string("cannot load ") + bundle + ": " + dlerror());
  auto entry = reinterpret_cast<TModuleEntryProc>(Symbol("ModuleEntry"));
  // On other platforms ModuleEntry receives the library handle.
  const bool entered = entry != nullptr && entry(library_);
#endif
  auto getFactory = reinterpret_cast<TGetFactoryProc>(Symbol("GetPluginFactory"));
  if (!entered || getFactory == nullptr)
    throw std::runtime_error("no module entry or factory in " + bundle);
  factory_ = getFactory();
  if (factory_ == nullptr)
    throw std::runtime_error("no factory from " + bundle);
}

// The factory is released first, while its code is still loaded. The exit function, if the module
// exports one, runs next, and the library is unloaded last.
TModule::~TModule() {
  if (factory_ != nullptr)
    factory_->release();
#if defined(_WIN32)
  if (auto exit = reinterpret_cast<TModuleExitProc>(Symbol("ExitDll")))
    exit();
  ::FreeLibrary(static_cast<HMODULE>(library_));
#else
  if (auto exit = reinterpret_cast<TModuleExitProc>(Symbol("ModuleExit")))
    exit();
  dlclose(library_);
#endif
}

void *TModule::Symbol(const char *name) const {
#if defined(_WIN32)
  return reinterpret_cast<void *>(::GetProcAddress(static_cast<HMODULE>(library_), name));
#else
  return dlsym(library_, name);
#endif
}

// Only class index 0 is read. Its 16-byte cid is copied as it stands, with no byte reordering.
TInterfaceId TModule::ClassId() const {
  PClassInfo info{};
  if (factory_->getClassInfo(0, &info) != kResultOk)
    throw std::runtime_error("no class");
  TInterfaceId id{};
  std::memcpy(id.bytes, info.cid, 16);
  return id;
}

// --- Streams --------------------------------------------------------------------------------

tresult TMemoryStream::queryInterface(const TUID iid, void **obj) {
  *obj = nullptr;
  // Only FUnknown and IBStream are answered. No reference is added, because addRef and release are
  // no-ops and each stream lives on its owner's stack.
  if (FUnknown_iid.Is(iid) || IBStream_iid.Is(iid)) {
    *obj = static_cast<IBStream *>(this);
    return kResultOk;
  }
  return kNoInterface;
}

tresult TMemoryStream::read(void *buffer, int32 numBytes, int32 *numBytesRead) {
  // A null buffer is accepted only with a count of 0.
  if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
    return kInvalidArgument;
  // position_ never passes data_.size(), because write and seek both grow the data to reach it, so
  // this subtraction cannot wrap. At the end, n is 0 and the result is still kResultOk.
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(numBytes), data_.size() - position_);
  // For example, with 10 bytes left, 16 requested and a limit of 4, n is 4.
  if (readLimit_ > 0)
    n = std::min<std::size_t>(n, static_cast<std::size_t>(readLimit_));
  if (n > 0)
    std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  if (numBytesRead != nullptr)
    *numBytesRead = static_cast<int32>(n);
  return kResultOk;
}

tresult TMemoryStream::write(void *buffer, int32 numBytes, int32 *numBytesWritten) {
  if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
    return kInvalidArgument;
  const auto n = static_cast<std::size_t>(numBytes);
  // Writing past the end grows the data. Bytes already under the position are overwritten in
  // place.
  if (position_ + n > data_.size())
    data_.resize(position_ + n);
  if (n > 0)
    std::memcpy(data_.data() + position_, buffer, n);
  position_ += n;
  if (numBytesWritten != nullptr)
    *numBytesWritten = numBytes;
  return kResultOk;
}

tresult TMemoryStream::seek(int64 pos, int32 mode, int64 *result) {
  // Any mode other than set or current is treated as relative to the end.
  int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? static_cast<int64>(position_) : int64(data_.size());
  const int64 target = base + pos;
  if (target < 0)
    return kInvalidArgument;
  position_ = static_cast<std::size_t>(target);
  // Seeking past the end fills the gap with zeros. For example, at size 4, seeking to 10 makes the
  // size 10, with bytes 4 to 9 set to 0.
  if (position_ > data_.size())
    data_.resize(position_);
  if (result != nullptr)
    *result = target;
  return kResultOk;
}

tresult TMemoryStream::tell(int64 *pos) {
  if (pos == nullptr)
    return kInvalidArgument;
  *pos = static_cast<int64>(position_);
  return kResultOk;
}

// --- Parameter changes --------------------------------------------------------------------------

tresult TParamQueue::queryInterface(const TUID iid, void **obj) {
  *obj = nullptr;
  if (FUnknown_iid.Is(iid) || IParamValueQueue_iid.Is(iid)) {
    *obj = static_cast<IParamValueQueue *>(this);
    return kResultOk;
  }
  return kNoInterface;
}

// Indices outside 0 to count-1 are refused, and the out-parameters are then left unchanged.
tresult TParamQueue::getPoint(int32 index, int32 &sampleOffset, ParamValue &value) {
  if (index < 0 || index >= getPointCount())
    return kInvalidArgument;
  sampleOffset = points_[static_cast<std::size_t>(index)].first;
  value = points_[static_cast<std::size_t>(index)].second;
  return kResultOk;
}

// Points are appended in call order. Offsets are not sorted or checked.
tresult TParamQueue::addPoint(int32 sampleOffset, ParamValue value, int32 &index) {
  index = getPointCount();
  points_.emplace_back(sampleOffset, value);
  return kResultOk;
}

tresult TParameterChanges::queryInterface(const TUID iid, void **obj) {
  *obj = nullptr;
  if (FUnknown_iid.Is(iid) || IParameterChanges_iid.Is(iid)) {
    *obj = static_cast<IParameterChanges *>(this);
    return kResultOk;
  }
  return kNoInterface;
}

IParamValueQueue *TParameterChanges::getParameterData(int32 index) {
  // An index out of range gives null rather than a failure code.
  return index >= 0 && index < getParameterCount() ? queues_[static_cast<std::size_t>(index)].get() : nullptr;
}

// A linear search keeps at most one queue per id. A repeated id returns the existing queue and its
// position.
IParamValueQueue *TParameterChanges::addParameterData(const ParamID &id, int32 &index) {
  for (std::size_t i = 0; i < queues_.size(); ++i)
    if (queues_[i]->getParameterId() == id) {
      index = static_cast<int32>(i);
      return queues_[i].get();
    }
  index = getParameterCount();
  queues_.push_back(std::make_unique<TParamQueue>(id));
  return queues_.back().get();
}

// Two points for the same id in one block go into one queue in call order.
void TParameterChanges::Add(ParamID id, int32 offset, ParamValue value) {
  int32 index = 0, point = 0;
  addParameterData(id, index)->addPoint(offset, value, point);
}

// --- Component handler ----------------------------------------------------------------------------

tresult TComponentHandler::queryInterface(const TUID iid, void **obj) {
  *obj = nullptr;
  if (FUnknown_iid.Is(iid) || IComponentHandler_iid.Is(iid)) {
    *obj = static_cast<IComponentHandler *>(this);
    // Unlike the streams and queues, the handler counts references in its public field, so a test
    // can see what the plug-in still holds.
    addRef();
    return kResultOk;
  }
  return kNoInterface;
}

// Edits are recorded in the order they arrive. The kinds are 'b', 'p' and 'e'; begin and end carry
// the value 0.
tresult TComponentHandler::beginEdit(ParamID id) {
  edits.push_back({'b', id, 0.0});
  return kResultOk;
}
tresult TComponentHandler::performEdit(ParamID id, ParamValue valueNormalized) {
  edits.push_back({'p', id, valueNormalized});
  return kResultOk;
}
tresult TComponentHandler::endEdit(ParamID id) {
  edits.push_back({'e', id, 0.0});
  return kResultOk;
}
tresult TComponentHandler::restartComponent(int32 flags) {
  restarts.push_back(flags);
  return kResultOk;
}

// --- The instance -------------------------------------------------------------------------------------

TInstance::TInstance(TModule &module) {
  const TInterfaceId cid = module.ClassId();
  void *obj = nullptr;
  if (module.Factory()->createInstance(cid.bytes, IComponent_iid.bytes, &obj) != kResultOk || obj == nullptr)
    throw std::runtime_error("createInstance failed");
  // The TRef takes over the one reference that createInstance handed back.
  component_ = TRef<IComponent>(static_cast<IComponent *>(obj));
  // No host context is given.
  if (component_->initialize(nullptr) != kResultOk)
    throw std::runtime_error("initialize failed");
  // All three interfaces are queried on the component object itself. A plug-in whose controller is
  // a separate class fails here.
  processor_ = Query<IAudioProcessor>(component_.Get(), IAudioProcessor_iid);
  controller_ = Query<IEditController>(component_.Get(), IEditController_iid);
  units_ = Query<IUnitInfo>(component_.Get(), IUnitInfo_iid);
  if (!processor_ || !controller_ || !units_)
    throw std::runtime_error("an interface is missing");
  // handler_ is declared before the other members, so it is destroyed after them. The destructor
  // also detaches it before releasing anything.
  controller_->setComponentHandler(&handler_);
}

TInstance::~TInstance() {
  // Processing is stopped before the handler is detached and the interfaces are released.
  // terminate is called last, while component_ still holds its reference.
  Stop();
  if (controller_)
    controller_->setComponentHandler(nullptr);
  units_.Reset();
  controller_.Reset();
  processor_.Reset();
  if (component_)
    component_->terminate();
}

// setupProcessing must succeed before anything is activated. On refusal the instance stays
// inactive and started_ stays false.
void TInstance::Start(double rate, int32 maxBlock) {
  ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
  if (processor_->setupProcessing(setup) != kResultOk)
    throw std::runtime_error("setupProcessing refused");
  component_->setActive(1);
  processor_->setProcessing(1);
  started_ = true;
}

void TInstance::Stop() {
  // Stop does nothing unless Start succeeded, so the destructor can always call it.
  if (!started_)
    return;
  processor_->setProcessing(0);
  component_->setActive(0);
  started_ = false;
}

tresult TInstance::Process(const float *left, const float *right, float *outLeft, float *outRight, int32 frames,
                           IParameterChanges *changes, uint64 inputSilence, uint64 *outputSilence,
                           IParameterChanges *outputChanges) {
  // channelBuffers32 takes non-const pointers, hence the const_cast. These stack arrays live until
  // process returns.
  float *ins[2] = {const_cast<float *>(left), const_cast<float *>(right)};
  float *outs[2] = {outLeft, outRight};
  AudioBusBuffers in{};
  in.numChannels = 2;
  in.silenceFlags = inputSilence;
  in.channelBuffers32 = ins;
  // out starts zeroed, so a plug-in that sets no silence flags reports 0.
  AudioBusBuffers out{};
  out.numChannels = 2;
  out.channelBuffers32 = outs;
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.numSamples = frames;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &in;
  data.outputs = &out;
  data.inputParameterChanges = changes;
  data.outputParameterChanges = outputChanges;
  const tresult result = processor_->process(data);
  // The output silence flags are read back from the bus after the call.
  if (outputSilence != nullptr)
    *outputSilence = out.silenceFlags;
  return result;
}

ParameterInfo TInstance::Info(int32 index) {
  ParameterInfo info{};
  if (controller_->getParameterInfo(index, info) != kResultOk)
    throw std::runtime_error("no parameter " + std::to_string(index));
  return info;
}

ParamID TInstance::IdAt(int32 index) { return Info(index).id; }

// A linear scan that asks for the parameter count on each pass. It returns -1 when no parameter
// has the id.
int32 TInstance::IndexOf(ParamID id) {
  for (int32 i = 0; i < controller_->getParameterCount(); ++i)
    if (Info(i).id == id)
      return i;
  return -1;
}

std::string TInstance::Title(int32 index) { return Narrow(Info(index).title); }

std::string TInstance::Display(ParamID id, ParamValue normalized) {
  String128 text{};
  // A refusal is reported as the text "<refused>" rather than by throwing.
  if (controller_->getParamStringByValue(id, normalized, text) != kResultOk)
    return "<refused>";
  return Narrow(text);
}

std::vector<std::uint8_t> TInstance::State() {
  TMemoryStream stream;
  if (component_->getState(&stream) != kResultOk)
    throw std::runtime_error("getState failed");
  // The bytes are copied out of the stream before it goes out of scope.
  return stream.Bytes();
}

tresult TInstance::SetState(std::vector<std::uint8_t> bytes) {
  // The stream starts at position 0, so setState reads from the first byte.
  TMemoryStream stream(std::move(bytes));
  return component_->setState(&stream);
}

// --- Frame and run loop ---------------------------------------------------------------------------------

tresult TPlugFrame::queryInterface(const TUID iid, void **obj) {
  *obj = nullptr;
  // Each interface is cast to its own base, so the two pointers differ. A reference is added only
  // when an interface is found.
  if (FUnknown_iid.Is(iid) || IPlugFrame_iid.Is(iid))
    *obj = static_cast<IPlugFrame *>(this);
  else if (IRunLoop_iid.Is(iid))
    *obj = static_cast<IRunLoop *>(this);
  else
    return kNoInterface;
  addRef();
  return kResultOk;
}

// Every size is accepted and recorded. The view is not resized or called back.
tresult TPlugFrame::resizeView(IPlugView *, ViewRect *newSize) {
  if (newSize != nullptr)
    resizes.push_back(*newSize);
  return kResultOk;
}

// Event handlers are accepted but never served.
tresult TPlugFrame::registerEventHandler(IEventHandler *, FileDescriptor) { return kResultOk; }
tresult TPlugFrame::unregisterEventHandler(IEventHandler *) { return kResultOk; }

tresult TPlugFrame::registerTimer(ITimerHandler *handler, TimerInterval milliseconds) {
  // A null handler or a zero interval is refused. Registering the same handler twice adds two
  // entries.
  if (handler == nullptr || milliseconds == 0)
    return kInvalidArgument;
  timers.emplace_back(handler, milliseconds);
  return kResultOk;
}

tresult TPlugFrame::unregisterTimer(ITimerHandler *handler) {
  const auto before = timers.size();
  // Every entry for the handler is removed. If none was present, kInvalidArgument is returned.
  std::erase_if(timers, [handler](const auto &t) { return t.first == handler; });
  return timers.size() < before ? kResultOk : kInvalidArgument;
}

void TPlugFrame::RunTimers() {
  // The loop runs over a copy, so onTimer may register or unregister timers during the pass. Each
  // entry fires once per call, whatever its interval.
  const auto now = timers;
  for (const auto &t : now)
    t.first->onTimer();
}

// --- Texts ------------------------------------------------------------------------------------------------

std::string Narrow(const char16 *text) {
  std::string out;
  for (int i = 0; i < 128 && text[i] != 0; ++i)
    out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  return out;
}

std::u16string Widen(const std::string &text) {
  std::u16string out;
  for (char c : text)
    out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

} // namespace nimbrel::test::vst3host
