#pragma once
// The names a VST 3 binary exports, defined in one place for every plug-in:
// GetPluginFactory everywhere, ModuleEntry and ModuleExit on Linux, InitDll
// and ExitDll on Windows. A bundle's entry file states what only the edition
// knows (its parameters' steps) and holds one NIMBREL_VST3_ENTRIES line; the
// class's identity comes from the header the build generates for the bundle
// (Vst3Class.h: NIMBREL_VST3_CLASS_ID, _NAME, _VENDOR, _URL,
// _SUBCATEGORIES, _VERSION), from the same figures as its moduleinfo.json.
// The module comes from the plug-in's own factory (plugin/PluginEntry.h),
// built into the same binary. The binary's export list
// (cmake/plugin/vst3-exports.map, vst3-exports.def) makes these the only
// exports. Entering and leaving the module needs no work of ours: the
// entries count the calls and answer whether they pair.
#include "Vst3Class.h"
#include "plugin/PluginEntry.h"
#include "vst3/Vst3Factory.h"
#include "vst3/Vst3Module.h"

#if defined(_WIN32)
// Exported by the .def file only (cmake/plugin/vst3-exports*.def): a mark
// here would export the 32-bit stdcall factory under its decorated name too.
#define NIMBREL_VST3_EXPORT
#define NIMBREL_VST3_MODULE_ENTRIES                                                              \
  extern "C" NIMBREL_VST3_EXPORT bool InitDll() { return nimbrel::vst3::detail::EnterModule(); } \
  extern "C" NIMBREL_VST3_EXPORT bool ExitDll() { return nimbrel::vst3::detail::ExitModule(); }
#else
#define NIMBREL_VST3_EXPORT __attribute__((visibility("default")))
#define NIMBREL_VST3_MODULE_ENTRIES                                                                        \
  extern "C" NIMBREL_VST3_EXPORT bool ModuleEntry(void *) { return nimbrel::vst3::detail::EnterModule(); } \
  extern "C" NIMBREL_VST3_EXPORT bool ModuleExit() { return nimbrel::vst3::detail::ExitModule(); }
#endif

// steps: an array of nimbrel::vst3::TParameterSteps.
#define NIMBREL_VST3_ENTRIES(steps)                                                                        \
  namespace {                                                                                              \
  const nimbrel::vst3::TVst3Edition kVst3Edition{nimbrel::vst3::TInterfaceId::Make(NIMBREL_VST3_CLASS_ID), \
                                                 NIMBREL_VST3_CLASS_NAME,                                  \
                                                 NIMBREL_VST3_CLASS_VENDOR,                                \
                                                 NIMBREL_VST3_CLASS_URL,                                   \
                                                 NIMBREL_VST3_CLASS_SUBCATEGORIES,                         \
                                                 NIMBREL_VST3_CLASS_VERSION,                               \
                                                 steps,                                                    \
                                                 sizeof(steps) / sizeof(steps[0]),                         \
                                                 &nimbrel::plugin::CreatePluginModule};                    \
  nimbrel::vst3::TVst3Factory kVst3Factory(kVst3Edition);                                                  \
  }                                                                                                        \
  extern "C" NIMBREL_VST3_EXPORT nimbrel::vst3::IPluginFactory *NIMBREL_VST3CALL GetPluginFactory() {      \
    return kVst3Factory.Get();                                                                             \
  }                                                                                                        \
  NIMBREL_VST3_MODULE_ENTRIES
