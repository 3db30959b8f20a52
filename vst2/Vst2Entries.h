#pragma once
// The two names a VST 2 plug-in exports, defined in one place for every
// plug-in: a plug-in's entry file holds one NIMBREL_VST2_ENTRIES line beside
// its NIMBREL_PLUGIN_MODULE line (plugin/PluginEntry.h), as an LV2 bundle's is
// one NIMBREL_LV2_ENTRIES line (lv2/Lv2Entries.h).
//
// VSTPluginMain takes the host callback and returns the effect record of a
// module made by the plug-in's factory, or null when the module cannot be
// made or the connection fails. Older hosts look for `main` instead. C++
// cannot declare a function named main that returns a pointer, so the second
// name is an alias of the same routine under the assembler name of the C
// symbol `main`, which carries the target's user label prefix: none on ELF and
// on 64-bit Windows, a leading underscore on 32-bit Windows (`_main`, exported
// as `main`). The plug-in's export list (cmake/plugin/exports.map on Linux,
// exports.def on Windows) makes these two the only exports; on Windows the
// .def file exports the alias, which therefore carries no dllexport of its own
// (the compiler would ask for it under its assembler name).
#include "plugin/PluginEntry.h"
#include "vst2/Vst2Effect.h"

#define NIMBREL_VST2_STRINGIFY_(x) #x
#define NIMBREL_VST2_STRINGIFY(x) NIMBREL_VST2_STRINGIFY_(x)
#define NIMBREL_VST2_MAIN_LABEL NIMBREL_VST2_STRINGIFY(__USER_LABEL_PREFIX__) "main"
#if defined(_WIN32)
#define NIMBREL_VST2_ALIAS_EXPORT
#else
#define NIMBREL_VST2_ALIAS_EXPORT NIMBREL_VST_EXPORT
#endif

// connectMode: how the module meets its host (vst2::TConnectMode).
#define NIMBREL_VST2_ENTRIES(connectMode)                                                            \
  extern "C" NIMBREL_VST_EXPORT nimbrel::vst2::AEffect *NIMBREL_VSTCALL VSTPluginMain(               \
      nimbrel::vst2::THostCallback host) noexcept {                                                  \
    return nimbrel::vst2::CreateEffect(nimbrel::plugin::CreatePluginModule(), host, connectMode);    \
  }                                                                                                  \
  extern "C" NIMBREL_VST2_ALIAS_EXPORT nimbrel::vst2::AEffect *NIMBREL_VSTCALL NimbrelVst2MainAlias( \
      nimbrel::vst2::THostCallback host) noexcept __asm__(NIMBREL_VST2_MAIN_LABEL)                   \
      __attribute__((alias("VSTPluginMain")));
