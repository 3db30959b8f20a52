#pragma once
// The LV2 options the plug-ins read: the host's maximum block length at
// instantiation (bufsz:maxBlockLength, through the options feature and the
// URID map), and, after instantiation, through the options interface
// (opts:interface), the sample rate (param:sampleRate), which a host may
// change there without making the instance anew. get answers both (the
// block length only when the host gave one at instantiation); set
// takes a new sample rate (a positive finite number, as float, double or
// integer atom) to the module as a host's sample-rate change, and refuses a
// new maximum block length: the instance's storage for chunks is made at
// instantiation (a host that needs larger blocks may still run them: run()
// splits every block into chunks).
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>

namespace nimbrel::lv2 {

// The URIDs the options speak in, mapped once at instantiation; all 0 when
// the host gave no URID map (then no option is understood).
struct TOptionUrids {
  LV2_URID sampleRate = 0, maxBlockLength = 0, atomFloat = 0, atomDouble = 0, atomInt = 0;
  static TOptionUrids Map(const LV2_URID_Map *map);
};

// The host's maximum block length among the instantiation features, or 0
// when it gives none.
std::int32_t MaxBlockLength(const LV2_Feature *const *features);

// The options interface of the plug-in descriptor's extension data.
extern const LV2_Options_Interface kOptionsInterface;

} // namespace nimbrel::lv2
