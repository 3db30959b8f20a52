// The plug-in factory (Vst3Factory.h).
#include "vst3/Vst3Factory.h"

#include <cstring>

#include "core/FpuGuard.h"
#include "vst3/Vst3Plugin.h"
#include "vst3/Vst3Text.h"

namespace nimbrel::vst3 {

// Clears *obj before checking the iid, so every refusal leaves the caller with null. FUnknown,
// IPluginFactory and IPluginFactory2 all receive the same pointer, cast to IPluginFactory2, with
// one reference added.
tresult TVst3Factory::queryInterface(const TUID iid, void **obj) {
  if (obj == nullptr)
    return kInvalidArgument;
  *obj = nullptr;
  if (iid == nullptr)
    return kInvalidArgument;
  if (!FUnknown_iid.Is(iid) && !IPluginFactory_iid.Is(iid) && !IPluginFactory2_iid.Is(iid))
    return kNoInterface;
  *obj = static_cast<IPluginFactory2 *>(this);
  addRef();
  return kResultOk;
}

uint32 TVst3Factory::addRef() { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

// Never freed: the object lives as long as the binary.
uint32 TVst3Factory::release() {
  // Counts down only while the count stands above 1, so it never reaches 0 and nothing is deleted.
  // The loop retries when another thread changed the count meanwhile. Example: from 3 it answers
  // 2; from 1 it leaves the count as it is and answers 1.
  uint32 count = refCount_.load(std::memory_order_relaxed);
  while (count > 1 && !refCount_.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
  }
  return count > 1 ? count - 1 : 1;
}

// Each GetPluginFactory call adds a reference, which the host balances with release.
IPluginFactory *TVst3Factory::Get() {
  addRef();
  return this;
}

tresult TVst3Factory::getFactoryInfo(PFactoryInfo *info) {
  if (info == nullptr)
    return kInvalidArgument;
  // Zeroing first leaves every field that the copies below do not fill at zero.
  std::memset(info, 0, sizeof *info);
  CopyAscii(edition_.vendor, info->vendor, sizeof info->vendor);
  CopyAscii(edition_.url, info->url, sizeof info->url);
  info->flags = PFactoryInfo::kUnicode;
  return kResultOk;
}

int32 TVst3Factory::countClasses() { return 1; }

tresult TVst3Factory::getClassInfo(int32 index, PClassInfo *info) {
  // Index 0 is the only class, as countClasses answers.
  if (info == nullptr || index != 0)
    return kInvalidArgument;
  std::memset(info, 0, sizeof *info);
  std::memcpy(info->cid, edition_.classId.bytes, sizeof info->cid);
  info->cardinality = PClassInfo::kManyInstances;
  CopyAscii(kVstAudioEffectClass, info->category, sizeof info->category);
  CopyAscii(edition_.name, info->name, sizeof info->name);
  return kResultOk;
}

// No class flag: the single object cannot be split between a processor and
// a controller (not distributable) and has no simple mode.
tresult TVst3Factory::getClassInfo2(int32 index, PClassInfo2 *info) {
  if (info == nullptr || index != 0)
    return kInvalidArgument;
  std::memset(info, 0, sizeof *info);
  std::memcpy(info->cid, edition_.classId.bytes, sizeof info->cid);
  info->cardinality = PClassInfo::kManyInstances;
  CopyAscii(kVstAudioEffectClass, info->category, sizeof info->category);
  CopyAscii(edition_.name, info->name, sizeof info->name);
  info->classFlags = 0;
  CopyAscii(edition_.subCategories, info->subCategories, sizeof info->subCategories);
  CopyAscii(edition_.vendor, info->vendor, sizeof info->vendor);
  CopyAscii(edition_.version, info->version, sizeof info->version);
  CopyAscii(kSdkVersionText, info->sdkVersion, sizeof info->sdkVersion);
  return kResultOk;
}

tresult TVst3Factory::createInstance(FIDString cid, FIDString iid, void **obj) {
  if (obj == nullptr)
    return kInvalidArgument;
  *obj = nullptr;
  if (cid == nullptr || iid == nullptr)
    return kInvalidArgument;
  // Only the edition's own class id is made; any other id answers kNoInterface with *obj still
  // null.
  if (!edition_.classId.Is(cid))
    return kNoInterface;
  // The module is made under the same precision guard the plug-in holds around its other module
  // calls; a null module counts as out of memory.
  const nimbrel::TPrecisionGuard precision;
  plugin::TModulePtr module = edition_.createModule();
  if (!module)
    return kOutOfMemory;
  TVst3Plugin *plugin = nullptr;
  try {
    plugin = new TVst3Plugin(edition_, std::move(module));
  } catch (...) {
    return kOutOfMemory;
  }
  const tresult result = plugin->queryInterface(iid, obj);
  plugin->release(); // the caller's reference is the one queryInterface added
  return result;
}

} // namespace nimbrel::vst3
