#pragma once
// A meter module made in-process as the plug-in's entry makes it, with a test
// editor window in place of the real one, and driven only through its effect
// record (dispatcher, parameter and process entries), as a host drives it.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "plugin/Module.h"
#include "quorlin/QuorlinModule.h"
#include "tests/support/RecordingHost.h"
#include "vst2/Vst2Effect.h"
#include "vst2/VstAbi.h"

namespace nimbrel::test {

namespace quorlin_test {

// What the test editors were asked to do; outlives every editor.
struct TEditorProbe {
  enum class TMake { kWindow, kNull, kThrow };
  TMake make = TMake::kWindow;
  bool attach = true;
  std::atomic<int> made{0};
  std::atomic<int> alive{0};
  std::atomic<quorlin::TPMModule *> module{nullptr};
};

class TTestMeterEditor final : public plugin::IEditorWindow {
public:
  explicit TTestMeterEditor(std::shared_ptr<TEditorProbe> probe) : probe_(std::move(probe)) { ++probe_->alive; }
  ~TTestMeterEditor() override { --probe_->alive; }
  int ClientWidth() const override { return 454; }
  int ClientHeight() const override { return 187; }
  bool AttachToParent(void *, bool) override { return probe_->attach; }
  void RequestRepaint() override {}
  void Idle() override {}
  std::intptr_t HeadlessRequest(std::int32_t, std::intptr_t, void *) override { return 0; }

private:
  std::shared_ptr<TEditorProbe> probe_;
};

inline quorlin::TPMModule::TEditorFactory TestEditorFactory(std::shared_ptr<TEditorProbe> probe) {
  return [probe](quorlin::TPMModule &module) -> std::unique_ptr<plugin::IEditorWindow> {
    ++probe->made;
    switch (probe->make) {
    case TEditorProbe::TMake::kNull:
      return nullptr;
    case TEditorProbe::TMake::kThrow:
      throw std::runtime_error("no window");
    case TEditorProbe::TMake::kWindow:
      break;
    }
    probe->module = &module;
    return std::make_unique<TTestMeterEditor>(probe);
  };
}

class TMeter {
public:
  // The module made as the plug-in's entry makes it (the host callback kept,
  // nothing asked), with the test editors of `probe`.
  explicit TMeter(std::shared_ptr<TEditorProbe> probe = std::make_shared<TEditorProbe>()) : probe_(std::move(probe)) {
    effect_ = host_.Make([this](vst2::THostCallback host) {
      return vst2::CreateEffect<quorlin::TPMModule>(host, vst2::TConnectMode::cmKeepHost, TestEditorFactory(probe_));
    });
    module_ = static_cast<quorlin::TPMModule *>(vst2::ModuleOf(effect_));
  }
  ~TMeter() { Dispatch(vst2::effClose); }
  TMeter(const TMeter &) = delete;
  TMeter &operator=(const TMeter &) = delete;

  quorlin::TPMModule &Module() { return *module_; }
  vst2::AEffect *Effect() { return effect_; }
  TEditorProbe &Probe() { return *probe_; }
  // Every call the module made of its host.
  host::TCallbackRecorder &HostCalls() { return host_.Calls(); }

  vst2::VstIntPtr Dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index = 0, vst2::VstIntPtr value = 0,
                           void *ptr = nullptr, float opt = 0.0f) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
  }
  void SetMode(float normalized) { effect_->setParameter(effect_, quorlin::kParamMode, normalized); }
  bool OpenEditor() { return Dispatch(vst2::effEditOpen) == 1; }
  void CloseEditor() { Dispatch(vst2::effEditClose); }

  // One replacing block from two input channels into two output channels.
  void Process(float *in0, float *in1, float *out0, float *out1, std::int32_t frames, bool replacing = true) {
    float *inputs[2] = {in0, in1};
    float *outputs[2] = {out0, out1};
    (replacing ? effect_->processReplacing : effect_->process)(effect_, inputs, outputs, frames);
  }
  // `frames` frames of the same value on both channels, in blocks of `block`.
  void Feed(float value, std::int32_t frames, std::int32_t block = 512) {
    std::vector<float> in(static_cast<std::size_t>(block), value), out(in.size());
    for (std::int32_t done = 0; done < frames; done += block) {
      const std::int32_t n = std::min(block, frames - done);
      Process(in.data(), in.data(), out.data(), out.data(), n);
    }
  }

  // The routine the next block runs, seen from outside: one frame of a value
  // above both levels goes through the record. The plain follower takes that
  // value as the level; the smoothing filter (at a length above 1: it mixes
  // the value with a state below it) makes the level something else; the copy
  // alone leaves the levels where they were. It moves the levels, by a
  // factor of 4 or so each time.
  quorlin::TMeterRoutine ProbeRoutine() {
    const float before[2] = {module_->GetLevel(0), module_->GetLevel(1)};
    float probe = std::max(before[0], before[1]) * 4.0f + 1.0f;
    float out[2];
    Process(&probe, &probe, &out[0], &out[1], 1);
    if (out[0] != probe || out[1] != probe)
      throw std::logic_error("the meter changed the signal");
    const float after[2] = {module_->GetLevel(0), module_->GetLevel(1)};
    if (after[0] == before[0] && after[1] == before[1])
      return quorlin::TMeterRoutine::kNone;
    if (after[0] == probe && after[1] == probe)
      return quorlin::TMeterRoutine::kPeak;
    if (after[0] != probe && after[1] != probe && after[0] != before[0] && after[1] != before[1])
      return quorlin::TMeterRoutine::kIIR;
    throw std::logic_error("the channels ran different routines");
  }

private:
  TRecordingHost host_; // outlives the record
  std::shared_ptr<TEditorProbe> probe_;
  quorlin::TPMModule *module_ = nullptr;
  vst2::AEffect *effect_ = nullptr;
};

} // namespace quorlin_test

} // namespace nimbrel::test
