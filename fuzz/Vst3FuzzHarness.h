#pragma once
// The fuzzing VST 3 host: turns arbitrary bytes into what a VST 3 host can do
// to an edition through its factory and interfaces: states of any bytes
// (a record the plug-in wrote, with bytes changed, cut or appended, and
// streams that hand out a few bytes per read), processing set up with any
// rate and block size or not at all, activation and processing switched in
// any order, blocks of any frame count with parameter queues of any ids,
// offsets and values (out of order, beyond the block, NaN), silence flags,
// missing, shared and in-place buffers, values set on the controller, texts
// of values and values of texts. One fresh instance per input, released at
// the end. Audio buffers are allocated at exactly the frames of the block, so
// AddressSanitizer sees any access beyond.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "fuzz/FuzzHarness.h"
#include "vst3/Vst3Abi.h"

namespace nimbrel::fuzz {

namespace fuzzvst3 {

using namespace nimbrel::vst3;

class TStream final : public IBStream {
public:
  explicit TStream(std::vector<std::uint8_t> bytes = {}, int32 chunk = 0) : data_(std::move(bytes)), chunk_(chunk) {}
  tresult NIMBREL_VST3CALL queryInterface(const TUID, void **obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 NIMBREL_VST3CALL addRef() override { return 1; }
  uint32 NIMBREL_VST3CALL release() override { return 1; }
  tresult NIMBREL_VST3CALL read(void *buffer, int32 numBytes, int32 *numBytesRead) override {
    if (numBytes < 0)
      return kInvalidArgument;
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(numBytes), data_.size() - at_);
    if (chunk_ > 0)
      n = std::min<std::size_t>(n, static_cast<std::size_t>(chunk_));
    if (n > 0)
      std::memcpy(buffer, data_.data() + at_, n);
    at_ += n;
    if (numBytesRead != nullptr)
      *numBytesRead = static_cast<int32>(n);
    return kResultOk;
  }
  tresult NIMBREL_VST3CALL write(void *buffer, int32 numBytes, int32 *numBytesWritten) override {
    if (numBytes < 0)
      return kInvalidArgument;
    const auto *p = static_cast<const std::uint8_t *>(buffer);
    data_.insert(data_.end(), p, p + numBytes);
    if (numBytesWritten != nullptr)
      *numBytesWritten = numBytes;
    return kResultOk;
  }
  tresult NIMBREL_VST3CALL seek(int64, int32, int64 *) override { return kNotImplemented; }
  tresult NIMBREL_VST3CALL tell(int64 *pos) override {
    if (pos != nullptr)
      *pos = static_cast<int64>(at_);
    return kResultOk;
  }
  std::vector<std::uint8_t> &Bytes() { return data_; }

private:
  std::vector<std::uint8_t> data_;
  std::size_t at_ = 0;
  int32 chunk_;
};

class TQueue final : public IParamValueQueue {
public:
  explicit TQueue(ParamID id) : id_(id) {}
  tresult NIMBREL_VST3CALL queryInterface(const TUID, void **obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 NIMBREL_VST3CALL addRef() override { return 1; }
  uint32 NIMBREL_VST3CALL release() override { return 1; }
  ParamID NIMBREL_VST3CALL getParameterId() override { return id_; }
  int32 NIMBREL_VST3CALL getPointCount() override { return static_cast<int32>(points_.size()) + extra_; }
  tresult NIMBREL_VST3CALL getPoint(int32 index, int32 &offset, ParamValue &value) override {
    if (index < 0 || index >= static_cast<int32>(points_.size()))
      return kInvalidArgument; // a queue that claims more points than it has
    offset = points_[static_cast<std::size_t>(index)].first;
    value = points_[static_cast<std::size_t>(index)].second;
    return kResultOk;
  }
  tresult NIMBREL_VST3CALL addPoint(int32 offset, ParamValue value, int32 &index) override {
    index = static_cast<int32>(points_.size());
    points_.emplace_back(offset, value);
    return kResultOk;
  }
  int32 extra_ = 0;

private:
  ParamID id_;
  std::vector<std::pair<int32, ParamValue>> points_;
};

class TChanges final : public IParameterChanges {
public:
  tresult NIMBREL_VST3CALL queryInterface(const TUID, void **obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 NIMBREL_VST3CALL addRef() override { return 1; }
  uint32 NIMBREL_VST3CALL release() override { return 1; }
  int32 NIMBREL_VST3CALL getParameterCount() override { return static_cast<int32>(queues_.size()); }
  IParamValueQueue *NIMBREL_VST3CALL getParameterData(int32 index) override {
    return index >= 0 && index < getParameterCount() ? queues_[static_cast<std::size_t>(index)].get() : nullptr;
  }
  IParamValueQueue *NIMBREL_VST3CALL addParameterData(const ParamID &id, int32 &index) override {
    index = getParameterCount();
    queues_.push_back(std::make_unique<TQueue>(id));
    return queues_.back().get();
  }

private:
  std::vector<std::unique_ptr<TQueue>> queues_;
};

// A parameter id: mostly one of the plug-in's (its list, the program change
// and the bypass), now and then any.
inline ParamID Id(fuzzhost::TBytes &in) {
  const std::uint8_t kind = in.U8();
  if (kind < 160)
    return kind % 8;
  if (kind < 220)
    return 1000 + kind % 3;
  return in.U32();
}

// A normalised value: mostly within 0..1, now and then any bits.
inline ParamValue Value(fuzzhost::TBytes &in) {
  const std::uint8_t kind = in.U8();
  if (kind < 200)
    return kind / 199.0;
  std::uint64_t bits = static_cast<std::uint64_t>(in.U32()) | static_cast<std::uint64_t>(in.U32()) << 32;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

template <class I> I *Query(FUnknown *object, const TInterfaceId &iid) {
  void *obj = nullptr;
  return object->queryInterface(iid.bytes, &obj) == kResultOk ? static_cast<I *>(obj) : nullptr;
}

inline int RunOne(IPluginFactory &factory, const std::uint8_t *data, std::size_t size) {
  ++fuzzhost::Totals().inputs;
  fuzzhost::TBytes in(data, size);
  PClassInfo info{};
  if (factory.getClassInfo(0, &info) != kResultOk)
    return 0;
  void *obj = nullptr;
  if (factory.createInstance(info.cid, IComponent_iid.bytes, &obj) != kResultOk || obj == nullptr)
    return 0;
  auto *component = static_cast<IComponent *>(obj);
  component->initialize(nullptr);
  IAudioProcessor *processor = Query<IAudioProcessor>(component, IAudioProcessor_iid);
  IEditController *controller = Query<IEditController>(component, IEditController_iid);
  if (processor == nullptr || controller == nullptr)
    std::abort();

  for (int steps = 0; steps < 256 && !in.Empty(); ++steps) {
    switch (in.U8() % 9) {
    case 0: { // a state: the plug-in's own record changed, or any bytes
      TStream saved;
      component->getState(&saved);
      std::vector<std::uint8_t> bytes = (in.U8() & 1) ? saved.Bytes() : std::vector<std::uint8_t>{};
      for (int edits = in.U8() % 8; edits > 0; --edits) {
        const std::uint8_t how = in.U8();
        if (how < 100 && !bytes.empty())
          bytes[in.U16() % bytes.size()] = in.U8();
        else if (how < 150 && !bytes.empty())
          bytes.resize(in.U16() % bytes.size());
        else
          bytes.push_back(in.U8());
      }
      TStream stream(std::move(bytes), static_cast<int32>(in.U8() % 5));
      (in.U8() & 1 ? component->setState(&stream) : controller->setState(&stream));
      break;
    }
    case 1: {
      TStream out;
      component->getState(&out);
      break;
    }
    case 2: {
      ProcessSetup setup{kRealtime, in.U8() % 4 == 0 ? kSample64 : kSample32,
                         in.U8() < 240 ? static_cast<int32>(in.U16() % 9000) : in.I32(),
                         in.U8() < 200 ? 8000.0 + in.U16() * 4.0 : static_cast<double>(in.F32())};
      processor->setupProcessing(setup);
      break;
    }
    case 3:
      component->setActive(in.U8() & 1);
      break;
    case 4:
      processor->setProcessing(in.U8() & 1);
      break;
    case 5: { // a block
      std::int32_t frames = in.U16() % 2100;
      if (in.U8() == 255) { // a long block, or a negative count
        frames = in.I32();
        if (frames > 0)
          frames %= 70000;
      }
      const std::size_t n = frames > 0 ? static_cast<std::size_t>(frames) : 0;
      const std::uint8_t shape = in.U8();
      std::vector<float> audio[4];
      for (auto &a : audio) {
        a.assign(n, 0.0f);
        for (std::size_t i = 0; i < n; ++i)
          a[i] = (shape & 8) && !in.Empty() ? in.F32() : std::sin(static_cast<float>(i) * 0.01f);
      }
      float *ins[2] = {audio[0].data(), (shape & 3) == 2 ? audio[0].data() : audio[1].data()};
      float *outs[2] = {(shape & 3) == 1 ? audio[0].data() : audio[2].data(), audio[3].data()};
      if (shape & 16)
        ins[1] = nullptr;
      if (shape & 32)
        outs[0] = nullptr;
      AudioBusBuffers inBus{}, outBus{};
      inBus.numChannels = (shape & 64) ? in.U8() % 3 : 2;
      inBus.silenceFlags = in.U8() & 3;
      inBus.channelBuffers32 = ins;
      outBus.numChannels = (shape & 128) ? in.U8() % 3 : 2;
      outBus.channelBuffers32 = outs;
      TChanges changes;
      for (int q = in.U8() % 6; q > 0; --q) {
        int32 index = 0;
        auto *queue = static_cast<TQueue *>(changes.addParameterData(Id(in), index));
        for (int p = in.U8() % 6; p > 0; --p) {
          const int32 offset = in.U8() < 230 ? static_cast<int32>(in.U16() % (n + 2)) : in.I32();
          int32 at = 0;
          queue->addPoint(offset, Value(in), at);
        }
        if (in.U8() == 255)
          queue->extra_ = in.U8() % 4;
      }
      ProcessData d{};
      d.processMode = kRealtime;
      d.symbolicSampleSize = in.U8() == 255 ? kSample64 : kSample32;
      d.numSamples = frames;
      d.numInputs = in.U8() == 255 ? 0 : 1;
      d.numOutputs = in.U8() == 255 ? 0 : 1;
      d.inputs = in.U8() == 255 ? nullptr : &inBus;
      d.outputs = &outBus;
      d.inputParameterChanges = in.U8() == 255 ? nullptr : &changes;
      ++fuzzhost::Totals().audioCalls;
      fuzzhost::Totals().frames += n;
      processor->process(d);
      break;
    }
    case 6:
      ++fuzzhost::Totals().parameterCalls;
      controller->setParamNormalized(Id(in), Value(in));
      break;
    case 7: { // a value's text, and back
      const ParamID id = Id(in);
      String128 text{};
      if (controller->getParamStringByValue(id, Value(in), text) == kResultOk) {
        ParamValue v = 0;
        controller->getParamValueByString(id, text, v);
      }
      break;
    }
    default: { // a typed text of any characters
      String128 text{};
      const std::size_t n = in.U8() % 128;
      for (std::size_t i = 0; i < n; ++i)
        text[i] = static_cast<char16>(in.U16());
      ParamValue v = 0;
      controller->getParamValueByString(Id(in), text, v);
      controller->normalizedParamToPlain(Id(in), Value(in));
      controller->plainParamToNormalized(Id(in), Value(in));
      break;
    }
    }
  }
  processor->setProcessing(0);
  component->setActive(0);
  controller->release();
  processor->release();
  component->terminate();
  component->release();
  ++fuzzhost::Totals().instances;
  return 0;
}

} // namespace fuzzvst3

} // namespace nimbrel::fuzz
