/*
 * Opens a plug-in's editor on the headless backend for the life of the object, advances its clock
 * in 40 ms ticks and renders it to PNG. The session holds only a reference, so the plug-in must
 * outlive it.
 */
#include "host/vsthost/EditorSession.h"

#include "host/vsthost/PngFile.h"

namespace nimbrel::vsthost {

TEditorSession::TEditorSession(host::TPlugin &plugin) : plugin_(plugin) {
  if (!plugin.HasEditor())
    throw host::EHostError(plugin.Path() + ": the plug-in has no editor");
  if (!plugin.SelectHeadless())
    throw host::EHostError(plugin.Path() + ": the plug-in does not offer the headless editor");
  if (!plugin.OpenEditor(nullptr))
    throw host::EHostError(plugin.Path() + ": the editor failed to open");
}

TEditorSession::~TEditorSession() {
  // The destructor swallows every exception because it may run while an EHostError is unwinding.
  // It skips closing when the editor is already shut or the plug-in is closed.
  try {
    if (plugin_.EditorIsOpen() && !plugin_.IsClosed())
      plugin_.CloseEditor();
  } catch (...) {
  }
}

void TEditorSession::Tick(int count) {
  for (int i = 0; i < count; ++i) {
    plugin_.AdvanceClock(kTickMilliseconds);
    plugin_.EditorIdle();
  }
}

host::TEditorImage TEditorSession::Snapshot(const std::string &pngPath) {
  plugin_.EditorIdle();
  auto image = plugin_.RenderEditor();
  if (!image || image->width <= 0 || image->height <= 0)
    throw host::EHostError(plugin_.Path() + ": the editor could not be rendered");
  WritePng(pngPath, *image);
  return *image;
}

} // namespace nimbrel::vsthost
