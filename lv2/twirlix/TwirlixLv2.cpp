// Twirlix.lv2's entry: the plug-in and editor descriptors of the spin plug-in.
#include "lv2/Lv2Entries.h"
#include "lv2/Uris.h"

NIMBREL_LV2_ENTRIES(nimbrel::lv2::kTwirlixUri, nimbrel::lv2::kTwirlixUiUri)
