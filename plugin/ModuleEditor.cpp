// The editor lifecycle: open, placement, idle, close, size and native handle,
// and the headless protocol's requests.
//
// Opening while an editor is already open closes the old one first (its
// OnEditClose runs) and then opens a new window inside the parent now given:
// a host that re-opens means a new parent, and a window left in the old one
// would be lost to the user. Closing without an open editor does nothing.
// A window that cannot be placed (AttachToParent fails or throws) is closed at
// once by the ordinary close path, OnEditClose included, so whatever the open
// handler started (timers, measuring) is undone, and the open fails.
//
// The editor's scale: the host's (SetEditorScale) reaches the window before
// it is placed and again whenever the host gives another; the window chooses
// its scale (gui/UiScale.h). Whenever the open window's size differs from
// the one the host knows (a new scale from the host, or from the desktop when
// the window moved to another monitor, noticed at the next idle call), the
// host is asked to resize its window to it (IHost::ResizeEditor).
//
// Every editor request holds the editor lock for its whole length (opening
// decodes pictures for tens of milliseconds); no audio entry and no parameter
// application takes it. Open, idle and the headless requests make the
// calling thread the editor's thread, the one whose parameter sets the window
// shows at once (TVSTModule::ShowAcceptedOnEditorThread).
#include <cmath>

#include "plugin/Module.h"

namespace nimbrel::plugin {

bool TVSTModule::HasEditor() const { return (settings_.Flags & effFlagsHasEditor) != 0 && settings_.OnEditOpen; }

bool TVSTModule::OpenEditor(void *parent) {
  TScope scope(threads_);
  const TScope::TLock<std::recursive_mutex> lock(scope, editorLock_);
  editorThread_.store(std::this_thread::get_id(), std::memory_order_release);
  if (!HasEditor())
    return false;
  if (editorForm_)
    CloseEditorLocked(true);
  const bool headless = headlessNext_;
  headlessNext_ = false;

  std::unique_ptr<IEditorWindow> gui;
  try {
    settings_.OnEditOpen(*this, gui, headless ? nullptr : parent);
  } catch (...) {
    return false; // a window made before the failure is freed with `gui`
  }
  if (!gui)
    return false;
  editorForm_ = std::move(gui);
  bool placed = false;
  try {
    editorForm_->SetHostScale(editorScale_.load(std::memory_order_acquire));
    placed = editorForm_->AttachToParent(headless ? nullptr : parent, headless);
  } catch (...) {
    placed = false;
  }
  if (!placed) {
    CloseEditorLocked(true);
    return false;
  }
  // The host asks the window's size after the open request: no notice.
  editorWidth_ = editorForm_->ClientWidth();
  editorHeight_ = editorForm_->ClientHeight();
  // A fresh window is painted whole: an older repaint mark is spent.
  repaintMark_.store(false, std::memory_order_release);
  editorForm_->RequestRepaint();
  return true;
}

bool TVSTModule::CloseEditor() {
  TScope scope(threads_);
  const TScope::TLock<std::recursive_mutex> lock(scope, editorLock_);
  if (!editorForm_)
    return false;
  CloseEditorLocked(true);
  return true;
}

void TVSTModule::CloseEditorLocked(bool raiseOnEditClose) {
  if (!editorForm_)
    return;
  if (raiseOnEditClose && settings_.OnEditClose) {
    try {
      settings_.OnEditClose(*this);
    } catch (...) {
      // The window is freed all the same.
    }
  }
  editorForm_.reset();
}

bool TVSTModule::EditorIdle() {
  TScope scope(threads_);
  const TScope::TLock<std::recursive_mutex> lock(scope, editorLock_);
  editorThread_.store(std::this_thread::get_id(), std::memory_order_release);
  if (!editorForm_)
    return false;
  if (repaintMark_.exchange(false, std::memory_order_acq_rel))
    editorForm_->RequestRepaint();
  editorForm_->Idle();
  ReportEditorSize(scope);
  return true;
}

bool TVSTModule::SetEditorScale(double scale) {
  if (!(scale > 0.0) || !std::isfinite(scale))
    scale = 0.0;
  TScope scope(threads_);
  const TScope::TLock<std::recursive_mutex> lock(scope, editorLock_);
  editorScale_.store(scale, std::memory_order_release);
  if (!editorForm_)
    return false;
  editorThread_.store(std::this_thread::get_id(), std::memory_order_release);
  try {
    editorForm_->SetHostScale(scale);
  } catch (...) {
    // The window keeps the scale it had.
  }
  return ReportEditorSize(scope);
}

bool TVSTModule::ReportEditorSize(TScope &scope) {
  if (!editorForm_)
    return false;
  const int width = editorForm_->ClientWidth(), height = editorForm_->ClientHeight();
  if (width == editorWidth_ && height == editorHeight_)
    return false;
  editorWidth_ = width;
  editorHeight_ = height;
  scope.NotifyHost({THostNotice::kResizeEditor, width, 0.0f, height});
  return true;
}

bool TVSTModule::EditorSize(int &width, int &height) {
  TScope scope(threads_);
  const TScope::TLock<std::recursive_mutex> lock(scope, editorLock_);
  if (!editorForm_)
    return false;
  width = editorForm_->ClientWidth();
  height = editorForm_->ClientHeight();
  return true;
}

std::uintptr_t TVSTModule::EditorNativeHandle() {
  TScope scope(threads_);
  const TScope::TLock<std::recursive_mutex> lock(scope, editorLock_);
  return editorForm_ ? editorForm_->NativeHandle() : 0;
}

void TVSTModule::SelectHeadless() {
  TScope scope(threads_);
  const TScope::TLock<std::recursive_mutex> lock(scope, editorLock_);
  editorThread_.store(std::this_thread::get_id(), std::memory_order_release);
  headlessNext_ = true;
}

std::intptr_t TVSTModule::HeadlessRequest(std::int32_t request, std::intptr_t value, void *ptr) {
  TScope scope(threads_);
  const TScope::TLock<std::recursive_mutex> lock(scope, editorLock_);
  editorThread_.store(std::this_thread::get_id(), std::memory_order_release);
  if (!editorForm_)
    return 0;
  return editorForm_->HeadlessRequest(request, value, ptr);
}

// Only on the editor's thread. There the lock is this thread's already when a
// request of ours is being served; otherwise it is only tried, never waited
// for.
TVSTModule::TEditorAccess::TEditorAccess(TVSTModule &module)
    : module_(module), scope_(module.threads_),
      lock_(scope_, module.editorLock_, std::try_to_lock,
            module.editorThread_.load(std::memory_order_acquire) == std::this_thread::get_id()) {}

} // namespace nimbrel::plugin
