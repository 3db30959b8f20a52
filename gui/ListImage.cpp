/*
 * Windowless control drawing one image-list picture, at its origin or centred; setters repaint
 * only on change.
 */
#include "gui/ListImage.h"

namespace nimbrel::gui {

TListImage::TListImage(TControl *parent) : TControl(parent) {}

void TListImage::SetImageList(const TImageList *list) {
  list_ = list;
  Invalidate();
}

void TListImage::SetImageIndex(int index) {
  if (index == index_)
    return;
  index_ = index;
  Invalidate();
}

void TListImage::SetCenter(bool c) {
  if (c == center_)
    return;
  center_ = c;
  Invalidate();
}

void TListImage::SetOpacity(std::uint8_t o) {
  if (o == opacity_)
    return;
  opacity_ = o;
  Invalidate();
}

void TListImage::Paint(TBitmap32 &canvas) {
  if (!list_)
    return;
  const TImageListItem *item = list_->Item(index_);
  if (!item)
    return;
  int x = 0, y = 0;
  if (center_) {
    // Integer halving: a 31-pixel picture in a 50-pixel control starts at 9. A larger picture gets
    // a negative offset and is cropped on both sides.
    x = (Width() - item->Bitmap.Width()) / 2;
    y = (Height() - item->Bitmap.Height()) / 2;
  }
  list_->Draw(canvas, index_, x, y, opacity_);
}

} // namespace nimbrel::gui
