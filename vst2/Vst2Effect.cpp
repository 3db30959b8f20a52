// The VST 2 edition's record, host callback and connection.
#include "vst2/Vst2Effect.h"

#include <utility>

#include "core/FpuGuard.h"
#include "vst2/EffectEntries.h"

namespace nimbrel::vst2 {

// The sheet's flags and categories are the host interface's own.
static_assert(static_cast<VstInt32>(plugin::effFlagsHasEditor) == effFlagsHasEditor);
// These asserts guarantee the core's constants equal the interface's, which is why the constructor
// copies the sheet's flags into the record unchanged.
static_assert(static_cast<VstInt32>(plugin::effFlagsCanMono) == effFlagsCanMono);
static_assert(static_cast<VstInt32>(plugin::effFlagsCanReplacing) == effFlagsCanReplacing);
static_assert(static_cast<VstInt32>(plugin::kPlugCategEffect) == kPlugCategEffect);
static_assert(static_cast<VstInt32>(plugin::kPlugCategAnalysis) == kPlugCategAnalysis);

// The record is filled from the settings and the module's counts, then the entries are installed.
// AttachHost routes the module's notices to this adapter. Until KeepHost or Connect runs, host_ is
// null and every CallHost answers 0.
TVst2Effect::TVst2Effect(plugin::TModulePtr module) : module_(std::move(module)) {
  const plugin::TModuleSettings &s = module_->Settings();
  // FromRecord recognises the record by magic and object.
  record_.magic = kEffectMagic;
  record_.object = this;
  record_.flags = s.Flags;
  record_.uniqueID = s.UniqueID;
  record_.numPrograms = module_->ProgramCount();
  record_.numParams = module_->ParameterCount();
  record_.numInputs = s.NumInputs;
  record_.numOutputs = s.NumOutputs;
  record_.initialDelay = s.InitialDelay;
  record_.ioRatio = 1.0f;
  record_.version = 1;
  detail::InstallEffectEntries(record_);
  module_->AttachHost(this);
}

// The module goes first (its OnDestroy may still tell the host something),
// the record with the adapter.
TVst2Effect::~TVst2Effect() {
  module_.reset();
  record_.magic = 0;
}

TVst2Effect *TVst2Effect::FromRecord(AEffect *effect) {
  // A record with the wrong magic or a null object yields null instead of a wrong cast.
  if (effect == nullptr || effect->magic != kEffectMagic || effect->object == nullptr)
    return nullptr;
  return static_cast<TVst2Effect *>(effect->object);
}

plugin::TVSTModule *ModuleOf(AEffect *effect) {
  TVst2Effect *adapter = TVst2Effect::FromRecord(effect);
  return adapter != nullptr ? &adapter->Module() : nullptr;
}

void TVst2Effect::KeepHost(THostCallback host) { host_.store(host, std::memory_order_release); }

void TVst2Effect::Connect(THostCallback host) {
  // The callback is stored first because CallHost reads it. A null callback also answers 0 and so
  // throws.
  KeepHost(host);
  if (CallHost(audioMasterVersion) == 0)
    throw plugin::EModuleError(plugin::kAudioMasterError);
}

VstIntPtr TVst2Effect::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void *ptr, float opt) {
  // This acquire load pairs with the release store in KeepHost, so a callback kept on one thread
  // is seen whole on another.
  const THostCallback host = host_.load(std::memory_order_acquire);
  if (host == nullptr)
    return 0;
  try {
    return host(&record_, opcode, index, value, ptr, opt);
  } catch (...) {
    return 0; // a host callback that throws is treated as no answer
  }
}

void TVst2Effect::AutomateParameter(std::int32_t index, float normalized) {
  CallHost(audioMasterAutomate, index, 0, nullptr, normalized);
}

void TVst2Effect::UpdateDisplay() { CallHost(audioMasterUpdateDisplay); }

bool TVst2Effect::ResizeEditor(std::int32_t width, std::int32_t height) {
  // The width travels as index and the height as value.
  return CallHost(audioMasterSizeWindow, width, height) != 0;
}

// No exception leaves this function. The precision guard spans construction and connection. If
// anything throws, the adapter is deleted, which releases the module; delete is harmless when new
// itself threw and adapter is still null.
AEffect *CreateEffect(plugin::TModulePtr module, THostCallback host, TConnectMode mode) noexcept {
  if (!module)
    return nullptr;
  const nimbrel::TPrecisionGuard precision;
  TVst2Effect *adapter = nullptr;
  try {
    adapter = new TVst2Effect(std::move(module));
    // Only this mode can throw, through Connect. cmKeepHost stores the callback, even a null one,
    // and asks nothing.
    if (mode == TConnectMode::cmRequireHostVersion)
      adapter->Connect(host);
    else
      adapter->KeepHost(host);
    return adapter->Record();
  } catch (...) {
    delete adapter;
    return nullptr;
  }
}

} // namespace nimbrel::vst2
