// Quorlin.vst3's entry: the meter's class, with Mode as a list of its two
// named modes.
#include "vst3/Vst3Entries.h"

namespace {
constexpr nimbrel::vst3::TParameterSteps kQuorlinSteps[] = {
    {0, 1, true},
};
} // namespace

NIMBREL_VST3_ENTRIES(kQuorlinSteps)
