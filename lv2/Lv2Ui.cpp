// The editor as an LV2 UI (X11, embedded in the host's parent window, driven
// by the host's idle calls). It shows one of two modules' editor, opened
// through the core (TVSTModule::OpenEditor) in the parent window the host
// gives; every idle call is the core's editor idle.
//
// With instance access (the fast path, where the host offers it and the UI
// runs in the plug-in's process), the editor is the instance's own, the one a
// VST 2 host shows, and every rule of the module holds unchanged. A change
// made in the editor reaches the module at once (the editor calls it) and the
// host as a port write, taken from the instance's notices once each idle
// request has returned, so the host's write function is called while the
// thread holds none of the module's locks. Changes the host makes reach the
// module through the control ports and show in the editor as any host change
// does, so port events are not needed.
//
// Without it (a host that keeps UIs apart from the plug-in, in a process of
// their own, say), the UI makes a module of its own through the plug-in's
// factory, a stand-in that never processes, and opens that one's editor. It
// speaks to the instance through the ports alone: the host's port events set
// the stand-in's parameters (through the same path as a host's control port,
// SetParameterFromHost) and show the instance's output values (a meter's
// levels: TVSTModule::ShowOutputValue, which the editor reads as its own);
// the changes its editor makes go to the host as port writes after each idle
// call, as on the fast path, and never come back as writes when the host
// echoes them.
//
// Where the host offers ui:touch, each port write is framed as a gesture
// (touched, written, released), so a host in touch-mode automation records it.
//
// The scale: the host's ui:scaleFactor option, where it gives one (with the
// URID map to read it), becomes the core's editor scale before the editor
// opens (TVSTModule::SetEditorScale; without it the desktop's applies).
//
// The widget handed to the host is the editor's own X11 window, which the
// core gives (TVSTModule::EditorNativeHandle). The UI itself calls no X11
// function: the editor's window backend takes libX11 when it first opens.
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/FpuGuard.h"
#include "lv2/Features.h"
#include "lv2/Lv2Descriptors.h"
#include "lv2/Lv2Instance.h"

namespace nimbrel::lv2::detail {
namespace {

// What the host gives a UI to talk back with.
struct THostLine {
  LV2UI_Write_Function write;
  LV2UI_Controller controller;
  const LV2UI_Touch *touch; // null when not offered

  void Write(std::int32_t index, float value) const {
    const auto port = static_cast<std::uint32_t>(index);
    if (touch != nullptr)
      touch->touch(touch->handle, port, true);
    write(controller, port, sizeof value, 0, &value);
    if (touch != nullptr)
      touch->touch(touch->handle, port, false);
  }
};

class TLv2Ui {
public:
  explicit TLv2Ui(const THostLine &host) : host_(host) {}
  virtual ~TLv2Ui() = default;
  TLv2Ui(const TLv2Ui &) = delete;
  TLv2Ui &operator=(const TLv2Ui &) = delete;

  // Opens the editor in `parent` at `scale` (0: none given); the editor's
  // window, or 0 when none came.
  virtual std::uintptr_t Open(void *parent, const LV2UI_Resize *resize, double scale) = 0;
  // 0 while the UI shows its editor, 1 once it has nothing more to show.
  virtual int Idle() = 0;
  virtual void PortEvent(std::uint32_t port, float value) = 0;

protected:
  static std::uintptr_t OpenIn(plugin::TVSTModule &module, void *parent, const LV2UI_Resize *resize, double scale) {
    const nimbrel::TPrecisionGuard precision;
    module.SetEditorScale(scale);
    if (!module.OpenEditor(parent))
      return 0;
    int width = 0, height = 0;
    if (resize != nullptr && module.EditorSize(width, height))
      resize->ui_resize(resize->handle, width, height);
    return module.EditorNativeHandle();
  }

  static void IdleOf(plugin::TVSTModule &module) {
    const nimbrel::TPrecisionGuard precision;
    module.EditorIdle();
  }

  THostLine host_;
};

// The fast path: the instance's own editor.
class TInstanceUi final : public TLv2Ui {
public:
  TInstanceUi(TLv2Instance &instance, const THostLine &host) : TLv2Ui(host), instance_(instance) {}

  ~TInstanceUi() override {
    // Close the editor only if it is still ours (a second UI may have taken it).
    const void *mine = this;
    if (instance_.EditorOwner().compare_exchange_strong(mine, nullptr)) {
      const nimbrel::TPrecisionGuard precision;
      instance_.Module().CloseEditor();
    }
  }

  std::uintptr_t Open(void *parent, const LV2UI_Resize *resize, double scale) override {
    instance_.EditorOwner().store(this);
    const std::uintptr_t window = OpenIn(instance_.Module(), parent, resize, scale);
    if (window == 0) {
      const void *mine = this;
      instance_.EditorOwner().compare_exchange_strong(mine, nullptr);
    }
    return window;
  }

  int Idle() override {
    if (instance_.EditorOwner().load() != this)
      return 1; // another UI took the editor: this one is done
    IdleOf(instance_.Module());
    std::int32_t index = 0;
    float value = 0.0f;
    while (instance_.TakeNotice(index, value))
      host_.Write(index, value);
    return 0;
  }

  // The module hears the host through its ports.
  void PortEvent(std::uint32_t, float) override {}

private:
  TLv2Instance &instance_;
};

// Without instance access: a stand-in module of the UI's own, which speaks to
// the instance through the ports. Everything here runs on the UI's thread.
class TStandInUi final : public TLv2Ui, private plugin::IHost {
public:
  TStandInUi(plugin::TModulePtr module, const THostLine &host)
      : TLv2Ui(host), module_(std::move(module)),
        parameters_(static_cast<std::uint32_t>(std::max<std::int32_t>(module_->ParameterCount(), 0))),
        firstOutputValue_(parameters_ + static_cast<std::uint32_t>(std::max<std::int32_t>(module_->NumInputs(), 0)) +
                          static_cast<std::uint32_t>(std::max<std::int32_t>(module_->NumOutputs(), 0))),
        outputValues_(static_cast<std::uint32_t>(std::max<std::int32_t>(module_->OutputValueCount(), 0))),
        noticed_(parameters_, false) {
    module_->AttachHost(this);
  }

  ~TStandInUi() override {
    const nimbrel::TPrecisionGuard precision;
    module_->CloseEditor();
    module_->AttachHost(nullptr);
  }

  std::uintptr_t Open(void *parent, const LV2UI_Resize *resize, double scale) override {
    return OpenIn(*module_, parent, resize, scale);
  }

  int Idle() override {
    IdleOf(*module_);
    for (std::uint32_t i = 0; i < parameters_; ++i) {
      if (!noticed_[i])
        continue;
      noticed_[i] = false;
      host_.Write(static_cast<std::int32_t>(i), module_->GetParameter(static_cast<std::int32_t>(i)));
    }
    return 0;
  }

  void PortEvent(std::uint32_t port, float value) override {
    const nimbrel::TPrecisionGuard precision;
    try {
      if (port < parameters_) {
        const auto index = static_cast<std::int32_t>(port);
        if (std::bit_cast<std::uint32_t>(module_->GetParameter(index)) == std::bit_cast<std::uint32_t>(value))
          return; // the echo of a write of ours, or nothing new
        hearingHost_ = true;
        module_->SetParameterFromHost(index, value);
        hearingHost_ = false;
      } else if (port >= firstOutputValue_ && port - firstOutputValue_ < outputValues_) {
        module_->ShowOutputValue(static_cast<std::int32_t>(port - firstOutputValue_), value);
      }
    } catch (...) {
      hearingHost_ = false; // as the host's control port: nothing escapes into the host
    }
  }

private:
  // plugin::IHost: a change the editor made goes to the host at the next
  // idle call; one the host made itself does not go back.
  void AutomateParameter(std::int32_t index, float) override {
    if (!hearingHost_ && index >= 0 && static_cast<std::uint32_t>(index) < parameters_)
      noticed_[static_cast<std::size_t>(index)] = true;
  }
  void UpdateDisplay() override {}

  plugin::TModulePtr module_;
  const std::uint32_t parameters_, firstOutputValue_, outputValues_;
  std::vector<bool> noticed_;
  bool hearingHost_ = false;
};

// The host's ui:scaleFactor among the UI's features; 0 when it gives none.
double ScaleFactor(const LV2_Feature *const *features) {
  const auto *map = static_cast<const LV2_URID_Map *>(Feature(features, LV2_URID__map));
  const auto *options = static_cast<const LV2_Options_Option *>(Feature(features, LV2_OPTIONS__options));
  if (map == nullptr || map->map == nullptr || options == nullptr)
    return 0.0;
  const LV2_URID key = map->map(map->handle, LV2_UI__scaleFactor);
  const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
  for (const LV2_Options_Option *o = options; o->key != 0 || o->value != nullptr; ++o) {
    if (o->key == key && o->type == floatType && o->size == sizeof(float) && o->value != nullptr) {
      float value;
      std::memcpy(&value, o->value, sizeof value);
      return value;
    }
  }
  return 0.0;
}

int IdleCall(LV2UI_Handle ui) { return ui == nullptr ? 1 : static_cast<TLv2Ui *>(ui)->Idle(); }

const LV2UI_Idle_Interface kIdleInterface{&IdleCall};

} // namespace

LV2UI_Handle UiInstantiate(const LV2UI_Descriptor *descriptor, const char *, const char *, LV2UI_Write_Function write,
                           LV2UI_Controller controller, LV2UI_Widget *widget, const LV2_Feature *const *features) {
  const void *parent = Feature(features, LV2_UI__parent);
  if (descriptor == nullptr || parent == nullptr || write == nullptr || widget == nullptr)
    return nullptr;
  const THostLine host{write, controller, static_cast<const LV2UI_Touch *>(Feature(features, LV2_UI__touch))};
  const auto *resize = static_cast<const LV2UI_Resize *>(Feature(features, LV2_UI__resize));
  TLv2Instance *instance = TLv2Instance::FromHandle(const_cast<void *>(Feature(features, LV2_INSTANCE_ACCESS_URI)));
  try {
    std::unique_ptr<TLv2Ui> ui;
    if (instance != nullptr) {
      ui = std::make_unique<TInstanceUi>(*instance, host);
    } else {
      const TLv2Edition &edition = *reinterpret_cast<const TLv2UiDescriptor *>(descriptor)->edition;
      plugin::TModulePtr module = edition.createModule();
      if (module == nullptr)
        return nullptr;
      ui = std::make_unique<TStandInUi>(std::move(module), host);
    }
    const std::uintptr_t window = ui->Open(const_cast<void *>(parent), resize, ScaleFactor(features));
    if (window == 0)
      return nullptr;
    *widget = reinterpret_cast<LV2UI_Widget>(window);
    return ui.release();
  } catch (...) {
    return nullptr;
  }
}

void UiCleanup(LV2UI_Handle ui) { delete static_cast<TLv2Ui *>(ui); }

// Control ports speak floats (format 0); anything else is not ours to read.
void UiPortEvent(LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void *buffer) {
  if (ui == nullptr || format != 0 || size != sizeof(float) || buffer == nullptr)
    return;
  float value;
  std::memcpy(&value, buffer, sizeof value);
  static_cast<TLv2Ui *>(ui)->PortEvent(port, value);
}

const void *UiExtensionData(const char *uri) {
  return uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

} // namespace nimbrel::lv2::detail
