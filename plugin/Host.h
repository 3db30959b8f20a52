#pragma once
// What a module tells its host, whatever the format: the adapter that carries
// a module to a host implements IHost and attaches it (TVSTModule::AttachHost).
// The module calls it only while the calling thread holds no lock of ours
// (plugin/ThreadModel.h), on whatever thread made the change.
#include <cstdint>

namespace nimbrel::plugin {

class IHost {
public:
  virtual ~IHost() = default;
  // A parameter was set through the plug-in (its editor, a typed value, a
  // program's values in the second framework copy): its new value in the
  // host's 0..1 scale.
  virtual void AutomateParameter(std::int32_t index, float normalized) = 0;
  // What the host shows of the plug-in changed as a whole (a program
  // selection): names, values and displays.
  virtual void UpdateDisplay() = 0;
  // The open editor's size changed while open (a new scale: the host's
  // TVSTModule::SetEditorScale, or the desktop's when the window moved to a
  // monitor of another density): the host is asked to make its window
  // `width` x `height` pixels, where the format has such a request (VST 2:
  // the size-window callback; LV2: ui:resize when offered). Answer whether
  // the host did. Formats without one keep the default.
  virtual bool ResizeEditor(std::int32_t width, std::int32_t height) {
    (void)width;
    (void)height;
    return false;
  }
};

// A notice kept until its thread holds no lock of ours.
struct THostNotice {
  enum TKind : std::uint8_t { kAutomate, kUpdateDisplay, kResizeEditor } kind;
  std::int32_t index = 0; // kResizeEditor: the width
  float value = 0.0f;
  std::int32_t height = 0; // kResizeEditor
};

} // namespace nimbrel::plugin
