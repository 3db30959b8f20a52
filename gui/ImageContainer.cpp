/*
 * Paints the chosen image-list picture centred on the container's colour.
 */
#include "gui/ImageContainer.h"

namespace nimbrel::gui {

TImageContainer::TImageContainer(TControl *parent) : TControl(parent) { SetAlign(TAlign::alClient); }

void TImageContainer::SetImageList(const TImageList *list) {
  list_ = list;
  Invalidate();
}

void TImageContainer::SetImageIndex(int index) {
  if (index == index_)
    return;
  index_ = index;
  Invalidate();
}

void TImageContainer::Paint(TBitmap32 &canvas) {
  canvas.FillRect(ClientRect(), Opaque(Color()));
  if (!list_)
    return;
  // An index outside the list draws nothing. Centring a 120-pixel-wide picture in 200 pixels gives
  // x = 40; the offset is negative when the picture is larger than the container.
  if (const TImageListItem *item = list_->Item(index_))
    list_->Draw(canvas, index_, (Width() - item->Bitmap.Width()) / 2, (Height() - item->Bitmap.Height()) / 2, 255);
}

} // namespace nimbrel::gui
