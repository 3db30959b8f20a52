#pragma once
// What a fuzz target names of its plug-in. The libFuzzer entries that drive
// it are shared: Vst2FuzzMain.cpp through the effect record (FuzzHarness.h),
// Lv2FuzzMain.cpp through the LV2 edition (Lv2FuzzHarness.h).
#include "plugin/Module.h"
#include "vst2/VstAbi.h"

namespace nimbrel::fuzz {

struct TFuzzedPlugin {
  // Makes the effect record as the plug-in's exported entry makes it (the
  // fuzzer links the module's sources, not the entry, whose `main` would
  // clash), and the module as the plug-in's factory makes it (the LV2 edition).
  vst2::AEffect *(*make)(vst2::THostCallback host);
  plugin::TModuleFactory makeModule;
  const char *lv2Uri; // the LV2 edition's URIs
  const char *lv2UiUri;
};

// Defined by each plug-in's file (FuzzedTwirlix.cpp, FuzzedQuorlin.cpp).
extern const TFuzzedPlugin kFuzzedPlugin;

} // namespace nimbrel::fuzz
