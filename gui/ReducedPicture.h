#pragma once
// A picture made smaller from a larger rendering of the same artwork: the
// editors carry their pictures at 1x and 2x and make the 1.5x ones from the
// 2x ones when a window first needs them (each made once per process and
// shared, as SharedPng's pictures are).
//
// Every new pixel is the average of the source area it covers (a box filter
// over exact fractional overlaps), taken over premultiplied colour, so soft
// alpha edges keep their colour and nothing is blurred beyond the footprint
// of one new pixel. A strip of frames side by side is reduced frame by frame,
// so no frame bleeds into its neighbour and every new frame has the same
// whole width. Masked pictures (transparent pixels black with alpha 0, no
// visible pixel pure black) stay so.
#include "gui/Bitmap32.h"

namespace nimbrel::gui {

struct TReduction {
  int frames = 1;      // frames side by side in the source (and the result)
  int frameWidth = 0;  // width of one new frame
  int height = 0;      // height of the result
  bool masked = false; // keep the masked pictures' rule
  // New pixels per source pixel, measured from each frame's origin (0.75 from
  // 2x to 1.5x): what lies at x in the source lies at x times this in the
  // result, as in a picture drawn at the new scale. 0: the new size over the
  // source's, each way. Where a new pixel reaches past the source's edge, the
  // part inside counts alone.
  double factor = 0;
};

// `source` (straight alpha, 0xAARRGGBB) reduced as `how` says; the source's
// width must be a multiple of `how.frames`, and the new size no larger than
// the source's. Anything else gives an empty bitmap.
TBitmap32 ReducePicture(const TBitmap32 &source, const TReduction &how);

// ReducePicture of a shared picture, made once per process for each source
// and size and shared from then on (never null for a sound request; an empty
// bitmap for an unsound one). Thread-safe.
TSharedBitmap SharedReducedPicture(const TSharedBitmap &source, const TReduction &how);

} // namespace nimbrel::gui
