#pragma once
// The two descriptor functions a bundle's binary exports, for an edition whose
// module comes from the plug-in's own factory (plugin::CreatePluginModule,
// defined by the plug-in's entry file, built into the same binary). A
// bundle's entry file is this macro with its two URIs.
#include "lv2/Lv2Descriptors.h"
#include "plugin/PluginEntry.h"

#define NIMBREL_LV2_ENTRIES(pluginUri, uiUri)                                                              \
  namespace {                                                                                              \
  constexpr nimbrel::lv2::TLv2Edition kLv2Edition{pluginUri, uiUri, &nimbrel::plugin::CreatePluginModule}; \
  constexpr nimbrel::lv2::TLv2Descriptors kLv2Descriptors(kLv2Edition);                                    \
  }                                                                                                        \
  extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor *lv2_descriptor(uint32_t index) {                      \
    return index == 0 ? &kLv2Descriptors.plugin.descriptor : nullptr;                                      \
  }                                                                                                        \
  extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor *lv2ui_descriptor(uint32_t index) {                  \
    return index == 0 ? &kLv2Descriptors.ui.descriptor : nullptr;                                          \
  }
