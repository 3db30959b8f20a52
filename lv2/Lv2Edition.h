#pragma once
// What the LV2 adapter needs to know of one plug-in at run time: its URIs and
// how to make its module (the plug-in's own factory, plugin/PluginEntry.h).
#include "plugin/Module.h"

namespace nimbrel::lv2 {

struct TLv2Edition {
  const char *pluginUri; // the plug-in's stable URI under the vendor's web address
  const char *uiUri;     // its editor's URI
  plugin::TModuleFactory createModule;
};

} // namespace nimbrel::lv2
