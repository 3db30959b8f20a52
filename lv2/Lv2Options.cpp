/*
 * Answers the LV2 options an instance handles, the sample rate and the maximum block length, in
 * the host's option arrays. Get points each requested entry at the values the instance keeps, and
 * Set reads a new sample rate and hands it to the instance. Each walks the whole array and ORs
 * error bits into one status, so a bad entry does not stop the rest. Every key is compared against
 * URIDs from TOptionUrids::Map, so without a URID map no key is ever recognised. MaxBlockLength
 * reads the instantiation features before any instance exists.
 */
#include "lv2/Lv2Options.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>

#include <cmath>
#include <cstring>

#include "core/FpuGuard.h"
#include "lv2/Features.h"
#include "lv2/Lv2Instance.h"

namespace nimbrel::lv2 {
namespace {

// A sample rate out of an option's atom; 0 when it is none we can read.
double RateOf(const LV2_Options_Option &o, const TOptionUrids &u) {
  // A missing value gives 0, which Set then refuses because it is not positive.
  if (o.value == nullptr)
    return 0.0;
  // The size must match the atom type before memcpy reads it, and memcpy makes no assumption about
  // how the host's buffer is aligned.
  if (o.type == u.atomFloat && o.size == sizeof(float)) {
    float v;
    std::memcpy(&v, o.value, sizeof v);
    return v;
  }
  if (o.type == u.atomDouble && o.size == sizeof(double)) {
    double v;
    std::memcpy(&v, o.value, sizeof v);
    return v;
  }
  if (o.type == u.atomInt && o.size == sizeof(std::int32_t)) {
    std::int32_t v;
    std::memcpy(&v, o.value, sizeof v);
    // An integer atom converts to double exactly, so 48000 reads as 48000.0.
    return v;
  }
  return 0.0;
}

std::uint32_t Get(LV2_Handle handle, LV2_Options_Option *options) {
  TLv2Instance *instance = static_cast<TLv2Instance *>(handle);
  if (instance == nullptr || options == nullptr)
    return LV2_OPTIONS_ERR_UNKNOWN;
  const TOptionUrids &u = instance->OptionUrids();
  std::uint32_t status = LV2_OPTIONS_SUCCESS;
  // The array ends at the first entry whose key is 0 and whose value is null.
  for (LV2_Options_Option *o = options; o->key != 0 || o->value != nullptr; ++o) {
    if (o->context != LV2_OPTIONS_INSTANCE) {
      // Bits accumulate, so an array with one bad subject and one unknown key returns both flags.
      status |= LV2_OPTIONS_ERR_BAD_SUBJECT;
    } else if (u.sampleRate != 0 && o->key == u.sampleRate) {
      *o = {LV2_OPTIONS_INSTANCE, 0, u.sampleRate, sizeof(float), u.atomFloat, &instance->OptionValues().sampleRate};
    } else if (u.maxBlockLength != 0 && o->key == u.maxBlockLength && instance->OptionValues().maxBlockLength > 0) {
      *o = {LV2_OPTIONS_INSTANCE, 0,         u.maxBlockLength,
            sizeof(std::int32_t), u.atomInt, &instance->OptionValues().maxBlockLength};
    } else {
      // A maxBlockLength request also lands here when the instance holds no positive length.
      status |= LV2_OPTIONS_ERR_BAD_KEY;
    }
  }
  return status;
}

std::uint32_t Set(LV2_Handle handle, const LV2_Options_Option *options) {
  TLv2Instance *instance = static_cast<TLv2Instance *>(handle);
  if (instance == nullptr || options == nullptr)
    return LV2_OPTIONS_ERR_UNKNOWN;
  const TOptionUrids &u = instance->OptionUrids();
  std::uint32_t status = LV2_OPTIONS_SUCCESS;
  for (const LV2_Options_Option *o = options; o->key != 0 || o->value != nullptr; ++o) {
    if (o->context != LV2_OPTIONS_INSTANCE) {
      status |= LV2_OPTIONS_ERR_BAD_SUBJECT;
    } else if (u.sampleRate != 0 && o->key == u.sampleRate) {
      // An atom type RateOf cannot read comes back as 0 and fails the positive test below.
      const double rate = RateOf(*o, u);
      // The upper bound keeps the double inside float range before the cast, and isfinite rejects
      // NaN. So 96000.0 passes and 1e39 is refused, as is any rate SetSampleRate declines.
      if (!(std::isfinite(rate) && rate > 0.0 && rate <= 3.4e38) ||
          !instance->SetSampleRate(static_cast<float>(rate)))
        status |= LV2_OPTIONS_ERR_BAD_VALUE;
    } else {
      // No other key can be set, including maxBlockLength.
      status |= LV2_OPTIONS_ERR_BAD_KEY;
    }
  }
  return status;
}

} // namespace

TOptionUrids TOptionUrids::Map(const LV2_URID_Map *map) {
  TOptionUrids u;
  // Every URID then stays 0, and the nonzero tests in Get and Set reject every key.
  if (map == nullptr || map->map == nullptr)
    return u;
  u.sampleRate = map->map(map->handle, LV2_PARAMETERS__sampleRate);
  u.maxBlockLength = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
  u.atomFloat = map->map(map->handle, LV2_ATOM__Float);
  u.atomDouble = map->map(map->handle, LV2_ATOM__Double);
  u.atomInt = map->map(map->handle, LV2_ATOM__Int);
  return u;
}

std::int32_t MaxBlockLength(const LV2_Feature *const *features) {
  const auto *map = static_cast<const LV2_URID_Map *>(detail::Feature(features, LV2_URID__map));
  const auto *options = static_cast<const LV2_Options_Option *>(detail::Feature(features, LV2_OPTIONS__options));
  if (map == nullptr || options == nullptr)
    return 0;
  // No instance exists yet, so the URIDs are mapped here rather than taken from one.
  const TOptionUrids u = TOptionUrids::Map(map);
  for (const LV2_Options_Option *o = options; o->key != 0 || o->value != nullptr; ++o) {
    if (o->key == u.maxBlockLength && o->type == u.atomInt && o->size == sizeof(std::int32_t) &&
        o->value != nullptr) {
      std::int32_t value;
      std::memcpy(&value, o->value, sizeof value);
      // Only the first matching entry counts, and a length of 0 or a negative one reads as none
      // given.
      return value > 0 ? value : 0;
    }
  }
  return 0;
}

// The two function pointers follow the field order of LV2_Options_Interface, get first and then
// set.
const LV2_Options_Interface kOptionsInterface{&Get, &Set};

} // namespace nimbrel::lv2
