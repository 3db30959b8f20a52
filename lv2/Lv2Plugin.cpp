// The plug-in descriptor's functions: the host's LV2 calls handed to the
// instance. The host's features give the maximum block length (options and
// buf-size), nothing else is needed.
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>

#include "lv2/Features.h"
#include "lv2/Lv2Descriptors.h"
#include "lv2/Lv2Instance.h"

namespace nimbrel::lv2::detail {
namespace {

// The host's maximum block length, or 0 when it gives none.
std::int32_t MaxBlockLength(const LV2_Feature *const *features) {
  const auto *map = static_cast<const LV2_URID_Map *>(Feature(features, LV2_URID__map));
  const auto *options = static_cast<const LV2_Options_Option *>(Feature(features, LV2_OPTIONS__options));
  if (map == nullptr || options == nullptr)
    return 0;
  const LV2_URID maxKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
  const LV2_URID intType = map->map(map->handle, "http://lv2plug.in/ns/ext/atom#Int");
  for (const LV2_Options_Option *o = options; o->key != 0 || o->value != nullptr; ++o) {
    if (o->key == maxKey && o->type == intType && o->size == sizeof(std::int32_t) && o->value != nullptr) {
      std::int32_t value;
      std::memcpy(&value, o->value, sizeof value);
      return value > 0 ? value : 0;
    }
  }
  return 0;
}

TLv2Instance *Self(LV2_Handle handle) { return static_cast<TLv2Instance *>(handle); }

} // namespace

LV2_Handle Instantiate(const LV2_Descriptor *descriptor, double rate, const char *,
                       const LV2_Feature *const *features) {
  if (descriptor == nullptr)
    return nullptr;
  const auto *holder = reinterpret_cast<const TLv2PluginDescriptor *>(descriptor);
  try {
    return TLv2Instance::Create(*holder->edition, rate, MaxBlockLength(features)).release();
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

const void *ExtensionData(const char *) { return nullptr; }

} // namespace nimbrel::lv2::detail
