// The plug-in view (Vst3View.h).
#include "vst3/Vst3View.h"

#include <cmath>
#include <cstring>

#include "core/FpuGuard.h"
#include "vst3/Vst3Plugin.h"

namespace nimbrel::vst3 {
namespace {

#if defined(_WIN32)
constexpr const char *kPlatformType = kPlatformTypeHWND;
#else
constexpr const char *kPlatformType = kPlatformTypeX11EmbedWindowID;
#endif

} // namespace

// The view holds a reference to the plug-in for its whole life, and the destructor gives it back.
TVst3View::TVst3View(TVst3Plugin &plugin) : plugin_(plugin) { plugin_.addRef(); }

TVst3View::~TVst3View() {
  // Closes the editor if the host releases the view without calling removed first.
  if (attached_)
    removed();
  plugin_.ViewClosed();
  plugin_.release();
}

tresult TVst3View::queryInterface(const TUID iid, void **obj) {
  if (obj == nullptr)
    return kInvalidArgument;
  *obj = nullptr;
  if (iid == nullptr)
    return kInvalidArgument;
  if (FUnknown_iid.Is(iid) || IPlugView_iid.Is(iid))
    *obj = static_cast<IPlugView *>(this);
  else if (IPlugViewContentScaleSupport_iid.Is(iid))
    *obj = static_cast<IPlugViewContentScaleSupport *>(this);
  else if (ITimerHandler_iid.Is(iid))
    *obj = static_cast<ITimerHandler *>(this);
  else
    return kNoInterface;
  // The returned pointer carries its own reference, which the caller must release.
  addRef();
  return kResultOk;
}

uint32 TVst3View::addRef() { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 TVst3View::release() {
  // acq_rel ordering makes writes from other threads visible to the thread that deletes the view.
  const uint32 left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    const nimbrel::TPrecisionGuard precision;
    delete this;
  }
  return left;
}

tresult TVst3View::isPlatformTypeSupported(FIDString type) {
  return type != nullptr && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult TVst3View::attached(void *parent, FIDString type) {
  if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue)
    return kInvalidArgument;
  // A second attach without a removed in between is refused and leaves the open editor alone.
  if (attached_)
    return kResultFalse;
  const nimbrel::TPrecisionGuard precision;
  try {
    if (!plugin_.Module().OpenEditor(parent))
      return kResultFalse;
  } catch (...) {
    return kResultFalse;
  }
  // Set only after OpenEditor succeeds; a failure or an exception leaves the view detached.
  attached_ = true;
#if !defined(_WIN32)
  // Idle from the host's run loop, asked of the frame.
  if (frame_ != nullptr) {
    void *loop = nullptr;
    if (frame_->queryInterface(IRunLoop_iid.bytes, &loop) == kResultOk && loop != nullptr) {
      runLoop_ = static_cast<IRunLoop *>(loop);
      // If registration fails, the reference is dropped, so StopTimer never unregisters a timer
      // that was never registered.
      if (runLoop_->registerTimer(this, kIdleMilliseconds) != kResultOk) {
        runLoop_->release();
        runLoop_ = nullptr;
      }
    }
  }
#endif
  return kResultOk;
}

void TVst3View::StopTimer() {
  if (runLoop_ != nullptr) {
    runLoop_->unregisterTimer(this);
    runLoop_->release();
    runLoop_ = nullptr;
  }
}

tresult TVst3View::removed() {
  if (!attached_)
    return kResultFalse;
  // The timer stops before the editor closes, so EditorIdle cannot run on a closed editor.
  StopTimer();
  attached_ = false;
  const nimbrel::TPrecisionGuard precision;
  try {
    plugin_.Module().CloseEditor();
  } catch (...) {
  }
  return kResultOk;
}

void TVst3View::onTimer() {
  if (!attached_)
    return;
  const nimbrel::TPrecisionGuard precision;
  try {
    plugin_.Module().EditorIdle();
    // Exceptions are swallowed here because they must not cross into the host's run loop.
    plugin_.ServeUiThread();
  } catch (...) {
  }
}

tresult TVst3View::onWheel(float) { return kResultFalse; }
tresult TVst3View::onKeyDown(char16, int16, int16) { return kResultFalse; }
tresult TVst3View::onKeyUp(char16, int16, int16) { return kResultFalse; }
tresult TVst3View::onFocus(TBool) { return kResultOk; }

tresult TVst3View::getSize(ViewRect *size) {
  if (size == nullptr)
    return kInvalidArgument;
  int width = 0, height = 0;
  try {
    // The size comes from the plug-in, so it is available before the editor opens.
    if (!plugin_.EditorSize(width, height))
      return kResultFalse;
  } catch (...) {
    return kResultFalse;
  }
  size->left = 0;
  size->top = 0;
  size->right = width;
  size->bottom = height;
  return kResultOk;
}

tresult TVst3View::onSize(ViewRect *newSize) {
  if (newSize == nullptr)
    return kInvalidArgument;
  ViewRect own{};
  if (getSize(&own) != kResultOk)
    return kResultFalse;
  // Only the view's own size is accepted. For example, a proposed 800x600 for a 640x480 editor
  // gets kResultFalse.
  return newSize->getWidth() == own.getWidth() && newSize->getHeight() == own.getHeight() ? kResultOk : kResultFalse;
}

tresult TVst3View::setFrame(IPlugFrame *frame) {
  frame_ = frame;
  return kResultOk;
}

tresult TVst3View::canResize() { return kResultFalse; }

tresult TVst3View::checkSizeConstraint(ViewRect *rect) {
  if (rect == nullptr)
    return kInvalidArgument;
  ViewRect own{};
  if (getSize(&own) != kResultOk)
    return kResultFalse;
  // Keeps the host's origin and replaces the extent with the fixed size.
  rect->right = rect->left + own.getWidth();
  rect->bottom = rect->top + own.getHeight();
  return kResultTrue;
}

tresult TVst3View::setContentScaleFactor(ScaleFactor factor) {
  // Rejects NaN, infinities, zero and negative factors before they reach the editor scale.
  if (!std::isfinite(factor) || factor <= 0.0f)
    return kInvalidArgument;
  try {
    plugin_.SetEditorScale(factor);
  } catch (...) {
    return kResultFalse;
  }
  return kResultOk;
}

} // namespace nimbrel::vst3
