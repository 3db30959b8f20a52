// Quorlin.lv2's entry: the plug-in and editor descriptors of the meter,
// whose effect record comes from its own VST 2 entry (built into the same
// binary, not exported from it).
#include "lv2/Lv2Descriptors.h"
#include "lv2/Uris.h"
#include "vst2/VstModule.h"

extern "C" nimbrel::vst2::AEffect *NIMBREL_VSTCALL VSTPluginMain(nimbrel::vst2::THostCallback host);

namespace {
constexpr nimbrel::lv2::TLv2Edition kEdition{nimbrel::lv2::kQuorlinUri, nimbrel::lv2::kQuorlinUiUri, &VSTPluginMain};
constexpr nimbrel::lv2::TLv2Descriptors kDescriptors(kEdition);
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor *lv2_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptors.Plugin.Descriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor *lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptors.Ui.Descriptor : nullptr;
}
