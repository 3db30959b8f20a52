#pragma once
// Looking up a host feature by URI in the null-terminated list LV2 hands to
// instantiate() (plug-in and UI alike).
#include <lv2/core/lv2.h>

#include <cstring>

namespace nimbrel::lv2::detail {

// The feature's data, or null when the host does not offer it.
inline const void *Feature(const LV2_Feature *const *features, const char *uri) {
  for (const LV2_Feature *const *f = features; f != nullptr && *f != nullptr; ++f)
    if ((*f)->URI != nullptr && std::strcmp((*f)->URI, uri) == 0)
      return (*f)->data;
  return nullptr;
}

} // namespace nimbrel::lv2::detail
