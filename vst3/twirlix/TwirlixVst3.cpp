// Twirlix.vst3's entry: the spin plug-in's class, with Coefficients in whole
// steps and Process Type as a list of its named types.
#include "twirlix/TwirlixModule.h"
#include "vst3/Vst3Entries.h"

namespace {
constexpr nimbrel::vst3::TParameterSteps kTwirlixSteps[] = {
    {nimbrel::twirlix::kParamCoefficients, 31, false},
    {nimbrel::twirlix::kParamProcessType, 9, true},
};
} // namespace

NIMBREL_VST3_ENTRIES(kTwirlixSteps)
