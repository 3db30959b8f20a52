#include "lv2/Lv2Instance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/FpuGuard.h"

namespace nimbrel::lv2 {

std::unique_ptr<TLv2Instance> TLv2Instance::Create(const TLv2Edition &edition, double sampleRate,
                                                   std::int32_t maxBlock, const TOptionUrids &urids) {
  std::unique_ptr<TLv2Instance> self(new TLv2Instance());
  self->module_ = edition.createModule();
  if (self->module_ == nullptr)
    return nullptr;
  plugin::TVSTModule &m = *self->module_;
  self->parameters_ = std::max<std::int32_t>(m.ParameterCount(), 0);
  self->inputs_ = std::max<std::int32_t>(m.NumInputs(), 0);
  self->outputs_ = std::max<std::int32_t>(m.NumOutputs(), 0);
  self->outputValues_ = std::max<std::int32_t>(m.OutputValueCount(), 0);
  if (maxBlock > 0)
    self->chunk_ = std::min(maxBlock, kMaxChunk);
  self->optionUrids_ = urids;

  const auto params = static_cast<std::size_t>(self->parameters_);
  self->controls_.assign(params, nullptr);
  self->lastSeen_.assign(params, 0);
  self->seen_.assign(params, false);
  self->noticed_ = std::make_unique<std::atomic<bool>[]>(params);
  for (std::size_t i = 0; i < params; ++i)
    self->noticed_[i].store(false, std::memory_order_relaxed);
  self->audioIn_.assign(static_cast<std::size_t>(self->inputs_), nullptr);
  self->audioOut_.assign(static_cast<std::size_t>(self->outputs_), nullptr);
  self->outputValuePorts_.assign(static_cast<std::size_t>(self->outputValues_), nullptr);
  self->inBlock_.assign(static_cast<std::size_t>(self->inputs_), nullptr);
  self->outBlock_.assign(static_cast<std::size_t>(self->outputs_), nullptr);
  self->silence_.assign(static_cast<std::size_t>(self->chunk_), 0.0f);
  self->scratch_.assign(static_cast<std::size_t>(self->chunk_), 0.0f);

  // The stream as a host sets it up after loading: sample rate, block size.
  {
    const nimbrel::TPrecisionGuard precision;
    m.SetSampleRate(static_cast<float>(sampleRate));
    m.SetBlockSize(self->chunk_);
    self->optionValues_ = {m.SampleRate(), std::max<std::int32_t>(maxBlock, 0)};
    if (self->outputValues_ > 0)
      m.ReportOutputValues(true);
  }
  m.AttachHost(self.get());
  return self;
}

// The module goes first (its OnDestroy may still tell this instance something).
TLv2Instance::~TLv2Instance() {
  module_.reset();
  magic_ = 0;
}

TLv2Instance *TLv2Instance::FromHandle(void *handle) {
  auto *self = static_cast<TLv2Instance *>(handle);
  return self != nullptr && self->magic_ == kMagic && self->module_ != nullptr ? self : nullptr;
}

void TLv2Instance::ConnectPort(std::uint32_t port, void *data) {
  std::uint32_t p = port;
  if (p < static_cast<std::uint32_t>(parameters_)) {
    controls_[p] = static_cast<const float *>(data);
    return;
  }
  p -= static_cast<std::uint32_t>(parameters_);
  if (p < static_cast<std::uint32_t>(inputs_)) {
    audioIn_[p] = static_cast<const float *>(data);
    return;
  }
  p -= static_cast<std::uint32_t>(inputs_);
  if (p < static_cast<std::uint32_t>(outputs_)) {
    audioOut_[p] = static_cast<float *>(data);
    return;
  }
  p -= static_cast<std::uint32_t>(outputs_);
  if (p < static_cast<std::uint32_t>(outputValues_))
    outputValuePorts_[p] = static_cast<float *>(data);
  // Any other port number: there is no such port; ignored.
}

bool TLv2Instance::SetSampleRate(float rate) {
  const nimbrel::TPrecisionGuard precision;
  if (!module_->SetSampleRate(rate))
    return false;
  optionValues_.sampleRate = module_->SampleRate();
  return true;
}

void TLv2Instance::Activate() {}

void TLv2Instance::Deactivate() {}

void TLv2Instance::Run(std::uint32_t frames) {
  module_->NoteAudioThread();
  ApplyControls();
  Process(frames);
  WriteOutputValues();
}

void TLv2Instance::ApplyControls() {
  // Each changed port is one parameter application, as a VST 2 host's
  // set-parameter call on its audio thread: it never waits.
  for (std::int32_t i = 0; i < parameters_; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const float *port = controls_[at];
    if (port == nullptr)
      continue;
    const float value = *port;
    const bool first = !seen_[at];
    if (!first && std::bit_cast<std::uint32_t>(value) == lastSeen_[at])
      continue;
    seen_[at] = true;
    lastSeen_[at] = std::bit_cast<std::uint32_t>(value);
    if (!first && std::bit_cast<std::uint32_t>(module_->GetParameter(i)) == std::bit_cast<std::uint32_t>(value))
      continue; // the module holds it already (its editor made the change)
    // The module's notice about this very change is ours, not its editor's.
    applyingThread_.store(pthread_self(), std::memory_order_relaxed);
    applying_.store(true, std::memory_order_release);
    {
      const nimbrel::TPrecisionGuard precision;
      try {
        module_->SetParameterFromHost(i, value);
      } catch (...) {
        // As the set-parameter entry: nothing escapes into the host.
      }
    }
    applying_.store(false, std::memory_order_release);
  }
}

void TLv2Instance::Process(std::uint32_t frames) {
  for (std::uint32_t at = 0; at < frames;) {
    const auto n =
        static_cast<std::int32_t>(std::min<std::uint32_t>(frames - at, static_cast<std::uint32_t>(chunk_)));
    for (std::size_t c = 0; c < inBlock_.size(); ++c)
      inBlock_[c] = audioIn_[c] != nullptr ? audioIn_[c] + at : silence_.data();
    for (std::size_t c = 0; c < outBlock_.size(); ++c)
      outBlock_[c] = audioOut_[c] != nullptr ? audioOut_[c] + at : scratch_.data();
    // A host may hand one buffer as input and as unconnected output's scratch
    // never: scratch is ours alone. Several unconnected outputs share it.
    module_->Process(const_cast<float **>(inBlock_.data()), outBlock_.data(), n, true);
    at += static_cast<std::uint32_t>(n);
  }
}

void TLv2Instance::WriteOutputValues() {
  for (std::int32_t i = 0; i < outputValues_; ++i) {
    float *port = outputValuePorts_[static_cast<std::size_t>(i)];
    if (port != nullptr)
      *port = module_->OutputValue(i);
  }
}

bool TLv2Instance::TakeNotice(std::int32_t &index, float &value) {
  for (std::int32_t i = 0; i < parameters_; ++i) {
    if (noticed_[static_cast<std::size_t>(i)].exchange(false, std::memory_order_acq_rel)) {
      index = i;
      value = module_->GetParameter(i);
      return true;
    }
  }
  return false;
}

void TLv2Instance::AutomateParameter(std::int32_t index, float) {
  if (index < 0 || index >= parameters_)
    return;
  // The module's notice about a port change run() is applying is ours, not
  // its editor's.
  if (applying_.load(std::memory_order_acquire) &&
      pthread_equal(applyingThread_.load(std::memory_order_relaxed), pthread_self()))
    return;
  noticed_[static_cast<std::size_t>(index)].store(true, std::memory_order_release);
}

} // namespace nimbrel::lv2
