#pragma once
// The module's plug-in factory: one class, the plug-in (category "Audio
// Module Class"), made as a TVst3Plugin over a module from the plug-in's own
// factory. A binary holds one factory object for its whole life; its
// reference count is kept for the host's sake but never frees it.
#include <atomic>

#include "vst3/Vst3Abi.h"
#include "vst3/Vst3Edition.h"

namespace nimbrel::vst3 {

class TVst3Factory final : public IPluginFactory2 {
public:
  explicit constexpr TVst3Factory(const TVst3Edition &edition) : edition_(edition) {}

  tresult NIMBREL_VST3CALL queryInterface(const TUID iid, void **obj) override;
  uint32 NIMBREL_VST3CALL addRef() override;
  uint32 NIMBREL_VST3CALL release() override;

  tresult NIMBREL_VST3CALL getFactoryInfo(PFactoryInfo *info) override;
  int32 NIMBREL_VST3CALL countClasses() override;
  tresult NIMBREL_VST3CALL getClassInfo(int32 index, PClassInfo *info) override;
  tresult NIMBREL_VST3CALL createInstance(FIDString cid, FIDString iid, void **obj) override;
  tresult NIMBREL_VST3CALL getClassInfo2(int32 index, PClassInfo2 *info) override;

  // What GetPluginFactory hands out (one more reference).
  IPluginFactory *Get();

private:
  const TVst3Edition &edition_;
  std::atomic<uint32> refCount_{1};
};

} // namespace nimbrel::vst3
