#pragma once
// What the VST 3 adapter needs to know of one plug-in beyond its module: the
// class it registers (identifier, name, vendor, sub-categories, version; the
// build writes the same figures into the bundle's moduleinfo.json), which
// parameters take whole steps (and which of those are lists of named values),
// and how to make its module (the plug-in's own factory, plugin/PluginEntry.h).
#include <cstddef>
#include <cstdint>

#include "plugin/Module.h"
#include "vst3/Vst3Abi.h"

namespace nimbrel::vst3 {

// A parameter whose values are Min, Min + 1, ... Max: `stepCount` steps; a
// list names each (hosts show a menu).
struct TParameterSteps {
  std::int32_t index;
  std::int32_t stepCount;
  bool list;
};

struct TVst3Edition {
  TInterfaceId classId;
  const char *name;
  const char *vendor;
  const char *url;
  const char *subCategories; // "Fx|Modulation"
  const char *version;       // "1.1.0"
  const TParameterSteps *steps;
  std::size_t stepsCount;
  plugin::TModuleFactory createModule;
};

// The interface version our declarations follow, as a class states it.
inline constexpr const char *kSdkVersionText = "VST 3.7.9";

} // namespace nimbrel::vst3
