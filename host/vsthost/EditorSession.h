#pragma once
// A plug-in editor opened on the headless backend for the lifetime of the
// object: selected with kHeadlessSelect, opened with a null parent, closed on
// destruction. Every way the editor can be missing becomes one EHostError line.
#include <string>

#include "host/HostLibrary.h"

namespace nimbrel::vsthost {

inline constexpr int kTickMilliseconds = 40;

class TEditorSession {
public:
  explicit TEditorSession(host::TPlugin &plugin);
  ~TEditorSession();
  TEditorSession(const TEditorSession &) = delete;
  TEditorSession &operator=(const TEditorSession &) = delete;

  // Each tick advances the backend's clock by 40 ms and serves an idle call.
  void Tick(int count = 1);
  // Idles once, renders and writes `pngPath`; returns the image.
  host::TEditorImage Snapshot(const std::string &pngPath);

private:
  host::TPlugin &plugin_;
};

} // namespace nimbrel::vsthost
