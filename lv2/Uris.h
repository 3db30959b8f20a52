#pragma once
// The LV2 editions' stable URIs, under the vendor's web address. Never change
// one: hosts keep sessions and presets by them.
#include <string_view>

#include "resources/Vendor.h"

namespace nimbrel::lv2 {

inline constexpr const char *kTwirlixUri = "https://www.nimbrelaudio.com/plugins/twirlix";
inline constexpr const char *kTwirlixUiUri = "https://www.nimbrelaudio.com/plugins/twirlix#ui";
inline constexpr const char *kQuorlinUri = "https://www.nimbrelaudio.com/plugins/quorlin";
inline constexpr const char *kQuorlinUiUri = "https://www.nimbrelaudio.com/plugins/quorlin#ui";
// The project both plug-ins belong to (lv2:project): hosts list plug-ins by it.
inline constexpr const char *kProjectUri = "https://www.nimbrelaudio.com/plugins#project";

static_assert(std::string_view(kTwirlixUri).starts_with(resources::kVendorWebAddress));
static_assert(std::string_view(kQuorlinUri).starts_with(resources::kVendorWebAddress));
static_assert(std::string_view(kProjectUri).starts_with(resources::kVendorWebAddress));

} // namespace nimbrel::lv2
