#pragma once
// The one way a plug-in binary makes its module, whatever format asks: each
// binary defines CreatePluginModule once, in the plug-in's entry file, with
// NIMBREL_PLUGIN_MODULE (the module's class and the editor library's
// factory, handed to the module there, where both libraries are linked).
// The formats' entries (vst2/Vst2Entries.h, lv2/Lv2Entries.h,
// vst3/Vst3Entries.h) make the module through it.
#include "plugin/Module.h"

namespace nimbrel::plugin {

// The plug-in's module with its editor, or null when it cannot be made.
TModulePtr CreatePluginModule() noexcept;

} // namespace nimbrel::plugin

#define NIMBREL_PLUGIN_MODULE(ModuleClass, editorFactory)                      \
  nimbrel::plugin::TModulePtr nimbrel::plugin::CreatePluginModule() noexcept { \
    return nimbrel::plugin::MakeModule<ModuleClass>(editorFactory);            \
  }
