// The plug-in descriptor's functions: the host's LV2 calls handed to the
// instance. The host's features give the maximum block length (options and
// buf-size) and the URID map the options interface speaks in (Lv2Options.h);
// nothing else is needed.
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>

#include "lv2/Features.h"
#include "lv2/Lv2Descriptors.h"
#include "lv2/Lv2Instance.h"
#include "lv2/Lv2Options.h"

namespace nimbrel::lv2::detail {
namespace {

TLv2Instance *Self(LV2_Handle handle) { return static_cast<TLv2Instance *>(handle); }

} // namespace

LV2_Handle Instantiate(const LV2_Descriptor *descriptor, double rate, const char *,
                       const LV2_Feature *const *features) {
  if (descriptor == nullptr)
    return nullptr;
  const auto *holder = reinterpret_cast<const TLv2PluginDescriptor *>(descriptor);
  try {
    const auto *map = static_cast<const LV2_URID_Map *>(Feature(features, LV2_URID__map));
    return TLv2Instance::Create(*holder->edition, rate, MaxBlockLength(features), TOptionUrids::Map(map)).release();
  } catch (...) {
    return nullptr;
  }
}

void ConnectPort(LV2_Handle instance, uint32_t port, void *data) {
  if (instance != nullptr)
    Self(instance)->ConnectPort(port, data);
}

void Activate(LV2_Handle instance) {
  if (instance != nullptr)
    Self(instance)->Activate();
}

void Run(LV2_Handle instance, uint32_t frames) {
  if (instance != nullptr)
    Self(instance)->Run(frames);
}

void Deactivate(LV2_Handle instance) {
  if (instance != nullptr)
    Self(instance)->Deactivate();
}

void Cleanup(LV2_Handle instance) { delete Self(instance); }

const void *ExtensionData(const char *uri) {
  return uri != nullptr && std::strcmp(uri, LV2_OPTIONS__interface) == 0 ? &kOptionsInterface : nullptr;
}

} // namespace nimbrel::lv2::detail
