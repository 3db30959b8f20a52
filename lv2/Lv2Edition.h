#pragma once
// What the LV2 adapter needs to know of one plug-in at run time: its URIs and
// how to make its effect record (the plug-in's own VST 2 entry).
#include "vst2/VstAbi.h"

namespace nimbrel::lv2 {

using TEffectFactory = vst2::AEffect *(*)(vst2::THostCallback host);

struct TLv2Edition {
  const char *pluginUri; // the plug-in's stable URI under the vendor's web address
  const char *uiUri;     // its editor's URI
  TEffectFactory createEffect;
};

} // namespace nimbrel::lv2
