// The editor as an LV2 UI (X11, embedded in the host's parent window, driven
// by the host's idle calls).
//
// The UI reaches the plug-in instance through instance access and opens the
// module's own editor through the core (TVSTModule::OpenEditor) in the parent
// window the host gives; every idle call is the core's editor idle. So the
// editor is the one a VST 2 host shows, and every rule of the module holds
// unchanged: the meter measures while (and only while) its editor is open. A
// change made in the editor reaches the module at once (the editor calls it)
// and the host as a port write, taken from the instance's notices once each
// idle request has returned, so the host's write function is called while
// the thread holds none of the module's locks (neither the editor lock that
// every editor request holds nor the control lock of its applications).
// Changes made by the host reach the module through the control ports and
// show in the editor as any host change does, so port events are not needed.
//
// The widget handed to the host is the editor's own X11 window, which the
// core gives (TVSTModule::EditorNativeHandle). The UI itself calls no X11
// function: the editor's window backend takes libX11 when it first opens.
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <memory>

#include "core/FpuGuard.h"
#include "lv2/Features.h"
#include "lv2/Lv2Descriptors.h"
#include "lv2/Lv2Instance.h"

namespace nimbrel::lv2::detail {
namespace {

class TLv2Ui {
public:
  TLv2Ui(TLv2Instance &instance, LV2UI_Write_Function write, LV2UI_Controller controller)
      : instance_(instance), write_(write), controller_(controller) {}

  ~TLv2Ui() {
    // Close the editor only if it is still ours (a second UI may have taken it).
    const void *mine = this;
    if (instance_.EditorOwner().compare_exchange_strong(mine, nullptr)) {
      const nimbrel::TPrecisionGuard precision;
      instance_.Module().CloseEditor();
    }
  }

  // Opens the editor in `parent`; the editor's window, or 0 when none came.
  std::uintptr_t Open(void *parent, const LV2UI_Resize *resize) {
    const nimbrel::TPrecisionGuard precision;
    plugin::TVSTModule &module = instance_.Module();
    instance_.EditorOwner().store(this);
    if (!module.OpenEditor(parent)) {
      const void *mine = this;
      instance_.EditorOwner().compare_exchange_strong(mine, nullptr);
      return 0;
    }
    int width = 0, height = 0;
    if (resize != nullptr && module.EditorSize(width, height))
      resize->ui_resize(resize->handle, width, height);
    return module.EditorNativeHandle();
  }

  int Idle() {
    if (instance_.EditorOwner().load() != this)
      return 1; // another UI took the editor: this one is done
    {
      const nimbrel::TPrecisionGuard precision;
      instance_.Module().EditorIdle();
    }
    std::int32_t index = 0;
    float value = 0.0f;
    while (instance_.TakeNotice(index, value))
      write_(controller_, static_cast<std::uint32_t>(index), sizeof value, 0, &value);
    return 0;
  }

private:
  TLv2Instance &instance_;
  LV2UI_Write_Function write_;
  LV2UI_Controller controller_;
};

int IdleCall(LV2UI_Handle ui) { return ui == nullptr ? 1 : static_cast<TLv2Ui *>(ui)->Idle(); }

const LV2UI_Idle_Interface kIdleInterface{&IdleCall};

} // namespace

LV2UI_Handle UiInstantiate(const LV2UI_Descriptor *, const char *, const char *, LV2UI_Write_Function write,
                           LV2UI_Controller controller, LV2UI_Widget *widget, const LV2_Feature *const *features) {
  TLv2Instance *instance = TLv2Instance::FromHandle(const_cast<void *>(Feature(features, LV2_INSTANCE_ACCESS_URI)));
  const void *parent = Feature(features, LV2_UI__parent);
  if (instance == nullptr || parent == nullptr || write == nullptr || widget == nullptr)
    return nullptr;
  const auto *resize = static_cast<const LV2UI_Resize *>(Feature(features, LV2_UI__resize));
  try {
    auto ui = std::make_unique<TLv2Ui>(*instance, write, controller);
    const std::uintptr_t window = ui->Open(const_cast<void *>(parent), resize);
    if (window == 0)
      return nullptr;
    *widget = reinterpret_cast<LV2UI_Widget>(window);
    return ui.release();
  } catch (...) {
    return nullptr;
  }
}

void UiCleanup(LV2UI_Handle ui) { delete static_cast<TLv2Ui *>(ui); }

void UiPortEvent(LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void *) {}

const void *UiExtensionData(const char *uri) {
  return uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

} // namespace nimbrel::lv2::detail
