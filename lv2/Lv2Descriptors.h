#pragma once
// The LV2 descriptors of one plug-in edition: the plug-in's (TLv2Instance
// behind it) and its editor's (TLv2Ui). A binary holds one TLv2Descriptors as a
// constant and hands out its two descriptors from lv2_descriptor and
// lv2ui_descriptor; the LV2 calls find the edition again through the
// descriptor they receive.
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include "lv2/Lv2Edition.h"

namespace nimbrel::lv2 {

struct TLv2PluginDescriptor {
  LV2_Descriptor descriptor;
  const TLv2Edition *edition;
};

struct TLv2UiDescriptor {
  LV2UI_Descriptor descriptor;
  const TLv2Edition *edition;
};

// The descriptor functions (Lv2Plugin.cpp, Lv2Ui.cpp).
namespace detail {
LV2_Handle Instantiate(const LV2_Descriptor *descriptor, double rate, const char *bundlePath,
                       const LV2_Feature *const *features);
void ConnectPort(LV2_Handle instance, uint32_t port, void *data);
void Activate(LV2_Handle instance);
void Run(LV2_Handle instance, uint32_t frames);
void Deactivate(LV2_Handle instance);
void Cleanup(LV2_Handle instance);
const void *ExtensionData(const char *uri);

LV2UI_Handle UiInstantiate(const LV2UI_Descriptor *descriptor, const char *pluginUri, const char *bundlePath,
                           LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget *widget,
                           const LV2_Feature *const *features);
void UiCleanup(LV2UI_Handle ui);
void UiPortEvent(LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void *buffer);
const void *UiExtensionData(const char *uri);
} // namespace detail

struct TLv2Descriptors {
  constexpr explicit TLv2Descriptors(const TLv2Edition &edition)
      : plugin{{edition.pluginUri, &detail::Instantiate, &detail::ConnectPort, &detail::Activate, &detail::Run,
                &detail::Deactivate, &detail::Cleanup, &detail::ExtensionData},
               &edition},
        ui{{edition.uiUri, &detail::UiInstantiate, &detail::UiCleanup, &detail::UiPortEvent,
            &detail::UiExtensionData},
           &edition} {}
  TLv2PluginDescriptor plugin;
  TLv2UiDescriptor ui;
};

} // namespace nimbrel::lv2
