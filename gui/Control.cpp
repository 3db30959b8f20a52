/*
 * Keeps the control tree: each control holds a raw parent pointer, and the parent lists its
 * children in paint order. Form walks up to the root to find the owning form. Invalidate, focus
 * and forgetting a control all go through that form, so each of them needs the parent chain still
 * in place when it runs. Geometry changes invalidate the old and the new area, then realign
 * children set to alClient. PaintTree recurses over the children, narrowing the canvas origin and
 * clip for each one. Mouse handlers are copied before they are called.
 */
#include "gui/Control.h"

#include <algorithm>

#include "gui/Form.h"

namespace nimbrel::gui {

TControl::TControl(TControl *parent) {
  if (parent)
    SetParent(parent);
}

TControl::~TControl() {
  // The form is forgotten first, while the parent chain can still reach it. DetachFromParent then
  // invalidates the vacated area, also through that chain.
  if (TForm *form = Form())
    form->ForgetControl(this);
  for (TControl *child : children_)
    child->parent_ = nullptr;
  children_.clear();
  DetachFromParent();
}

void TControl::DetachFromParent() {
  if (!parent_)
    return;
  // The old area is invalidated before parent_ is cleared, because Invalidate finds the form only
  // through the parent.
  Invalidate();
  auto &siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void TControl::SetParent(TControl *parent) {
  if (parent == parent_ || parent == this)
    return;
  // Walks up from the new parent. Meeting this control means it would become its own ancestor, so
  // the call is ignored.
  for (TControl *p = parent; p; p = p->parent_)
    if (p == this)
      return; // would make a cycle
  // Capture, hover and focus belong to the old form, so they are dropped before the control moves
  // to a new tree.
  if (TForm *form = Form())
    form->ForgetControl(this);
  DetachFromParent();
  parent_ = parent;
  if (!parent_)
    return;
  parent_->children_.push_back(this);
  if (parentFont_)
    InheritFont(parent_->font_);
  if (align_ == TAlign::alClient)
    SetBounds(0, 0, parent_->Width(), parent_->Height());
  Invalidate();
}

void TControl::BringToFront() {
  if (!parent_)
    return;
  auto &s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  s.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_)
    return;
  auto &s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  s.insert(s.begin(), this);
  Invalidate();
}

TForm *TControl::Form() {
  TControl *root = this;
  while (root->parent_)
    root = root->parent_;
  return root->AsForm();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::clamp(width, 0, TBitmap32::kMaxSide);
  height = std::clamp(height, 0, TBitmap32::kMaxSide);
  const TRect next{left, top, left + width, top + height};
  if (next == bounds_)
    return;
  const bool resized = next.Width() != bounds_.Width() || next.Height() != bounds_.Height();
  // The old area is invalidated before bounds_ changes and the new area after. A move repaints
  // both places.
  Invalidate();
  bounds_ = next;
  BoundsChanged();
  Invalidate();
  // A pure move, such as (0,0,50,20) to (10,0,50,20), neither realigns children nor raises
  // OnResize.
  if (resized) {
    RealignChildren();
    if (OnResize)
      OnResize(*this);
  }
}

void TControl::SetAlign(TAlign a) {
  align_ = a;
  if (align_ == TAlign::alClient && parent_)
    SetBounds(0, 0, parent_->Width(), parent_->Height());
}

void TControl::RealignChildren() {
  // Copy: a child's resize handler may rearrange the list.
  const std::vector<TControl *> kids = children_;
  for (TControl *c : kids)
    if (c->align_ == TAlign::alClient)
      c->SetBounds(0, 0, Width(), Height());
}

TPoint TControl::ClientToForm(TPoint p) const {
  // Stops at the root, so the form's own Left and Top are never added. For example, a child at
  // (10,5) in a panel at (20,30) maps (1,1) to (31,36).
  for (const TControl *c = this; c && c->parent_; c = c->parent_)
    p.X += c->Left(), p.Y += c->Top();
  return p;
}

TPoint TControl::FormToClient(TPoint p) const {
  const TPoint o = ClientToForm({0, 0});
  return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetVisible(bool v) {
  if (v == visible_)
    return;
  // Invalidate does nothing while hidden. The call before the change does the work when hiding,
  // and the call after does it when showing.
  Invalidate();
  visible_ = v;
  Invalidate();
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_)
    return;
  enabled_ = v;
  EnabledChanged();
  Invalidate();
}

void TControl::SetColor(TColor32 c) {
  if (c == color_)
    return;
  color_ = c;
  ColorChanged();
}

void TControl::SetFont(const TFont &f) {
  // Any explicit font ends inheritance, even one equal to the current font.
  parentFont_ = false;
  if (f == font_)
    return;
  InheritFont(f);
}

void TControl::InheritFont(const TFont &f) {
  const bool changed = !(f == font_);
  font_ = f;
  if (changed)
    FontChanged();
  // Recurses into every child that still inherits, whether or not this control's font changed.
  for (TControl *c : children_)
    if (c->parentFont_)
      c->InheritFont(font_);
}

bool TControl::Focused() const {
  const TForm *form = Form();
  return form && form->FocusedControl() == this;
}

void TControl::SetFocus() {
  if (TForm *form = Form())
    form->SetFocusedControl(this);
}

void TControl::Invalidate() {
  if (!visible_)
    return;
  if (TForm *form = Form()) {
    const TPoint o = ClientToForm({0, 0});
    form->InvalidateRect(ClientRect().Offset(o.X, o.Y));
  }
}

void TControl::PaintTree(TBitmap32 &canvas) {
  // An empty clip prunes the whole subtree, so children entirely outside the painted area cost
  // nothing.
  if (canvas.ClipRect().IsEmpty())
    return;
  Paint(canvas);
  const std::vector<TControl *> kids = children_;
  for (TControl *c : kids) {
    if (!c->visible_)
      continue;
    // Each child paints in its own client coordinates, clipped to its bounds. RestoreState then
    // returns the canvas to this control's state before the next sibling.
    canvas.SaveState();
    canvas.MoveOrigin(c->Left(), c->Top());
    canvas.IntersectClipRect(c->ClientRect());
    c->PaintTree(canvas);
    canvas.RestoreState();
  }
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Handlers are copied before the call: a handler may destroy its control.
  if (const auto h = OnMouseDown)
    h(*this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (const auto h = OnMouseMove)
    h(*this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (const auto h = OnMouseUp)
    h(*this, button, shift, x, y);
}

void TControl::Click() {
  if (const auto h = OnClick)
    h(*this);
}

void TControl::DblClick() {
  if (const auto h = OnDblClick)
    h(*this);
}

void TControl::MouseEnter() {
  // The flag is set before the handler runs, so the handler already sees MouseInControl as true.
  mouseInControl_ = true;
  if (const auto h = OnMouseEnter)
    h(*this);
}

void TControl::MouseLeave() {
  mouseInControl_ = false;
  if (const auto h = OnMouseLeave)
    h(*this);
}

} // namespace nimbrel::gui
