#pragma once
// TVst3View: the plug-in's editor as a VST 3 plug-in view, made by the
// controller's createView("editor"). It opens the core's editor inside the
// host's window (an X11 window on Linux, an HWND on Windows), with the core's
// OpenEditor, and closes it when the host removes the view.
//
// Idle on Linux: the editor's events and timers are served from the core's
// EditorIdle, which the view calls from a timer of the host's run loop
// (IRunLoop, asked of the frame the host sets): no thread of ours. A host
// without a run loop gets an editor that draws when opened and is otherwise
// still. On Windows the editor's window keeps its own timer.
//
// Size: fixed at a scale. getSize answers the editor's size before and after
// it opens; canResize says no (the host cannot drag it to another size);
// checkSizeConstraint hands back the size; onSize accepts it and refuses any
// other. The host's content scale factor (1, 1.5, 2, or between: the nearest
// is drawn) goes to the core's editor scale: before the view opens it sets
// the size it opens at; while open, the editor redraws at the new scale and
// the view asks its frame to resize the host's window (resizeView). Keys and the wheel go to the
// editor's window directly, so the view's key and wheel calls answer that
// they were not handled.
//
// The view holds a reference to the plug-in; the plug-in makes one view at a
// time.
#include <atomic>

#include "vst3/Vst3Abi.h"

namespace nimbrel::vst3 {

class TVst3Plugin;

class TVst3View final : public IPlugView, public IPlugViewContentScaleSupport, public ITimerHandler {
public:
  static constexpr TimerInterval kIdleMilliseconds = 20;

  explicit TVst3View(TVst3Plugin &plugin);
  TVst3View(const TVst3View &) = delete;
  TVst3View &operator=(const TVst3View &) = delete;

  tresult NIMBREL_VST3CALL queryInterface(const TUID iid, void **obj) override;
  uint32 NIMBREL_VST3CALL addRef() override;
  uint32 NIMBREL_VST3CALL release() override;

  tresult NIMBREL_VST3CALL isPlatformTypeSupported(FIDString type) override;
  tresult NIMBREL_VST3CALL attached(void *parent, FIDString type) override;
  tresult NIMBREL_VST3CALL removed() override;
  tresult NIMBREL_VST3CALL onWheel(float distance) override;
  tresult NIMBREL_VST3CALL onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
  tresult NIMBREL_VST3CALL onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;
  tresult NIMBREL_VST3CALL getSize(ViewRect *size) override;
  tresult NIMBREL_VST3CALL onSize(ViewRect *newSize) override;
  tresult NIMBREL_VST3CALL onFocus(TBool state) override;
  tresult NIMBREL_VST3CALL setFrame(IPlugFrame *frame) override;
  tresult NIMBREL_VST3CALL canResize() override;
  tresult NIMBREL_VST3CALL checkSizeConstraint(ViewRect *rect) override;

  tresult NIMBREL_VST3CALL setContentScaleFactor(ScaleFactor factor) override;

  void NIMBREL_VST3CALL onTimer() override;

  // The host's frame (set by setFrame; null before), for resize requests.
  IPlugFrame *Frame() const { return frame_; }

private:
  ~TVst3View();
  void StopTimer();

  TVst3Plugin &plugin_;
  std::atomic<uint32> refCount_{1};
  IPlugFrame *frame_ = nullptr; // the host's, not held
  IRunLoop *runLoop_ = nullptr; // held while the timer runs
  bool attached_ = false;
};

} // namespace nimbrel::vst3
