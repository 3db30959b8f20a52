#pragma once
// The two descriptor functions a bundle's binary exports, for an edition whose
// effect record comes from the plug-in's own VST 2 entry (VSTPluginMain, built
// into the same binary but not exported from it). A bundle's entry file is
// this macro with its two URIs.
#include "lv2/Lv2Descriptors.h"
#include "vst2/VstAbi.h"

extern "C" nimbrel::vst2::AEffect *NIMBREL_VSTCALL VSTPluginMain(nimbrel::vst2::THostCallback host);

#define NIMBREL_LV2_ENTRIES(pluginUri, uiUri)                                                                  \
  namespace {                                                                                                   \
  constexpr nimbrel::lv2::TLv2Edition kLv2Edition{pluginUri, uiUri, &VSTPluginMain};                            \
  constexpr nimbrel::lv2::TLv2Descriptors kLv2Descriptors(kLv2Edition);                                         \
  }                                                                                                             \
  extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor *lv2_descriptor(uint32_t index) {                           \
    return index == 0 ? &kLv2Descriptors.plugin.descriptor : nullptr;                                           \
  }                                                                                                             \
  extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor *lv2ui_descriptor(uint32_t index) {                       \
    return index == 0 ? &kLv2Descriptors.ui.descriptor : nullptr;                                               \
  }
