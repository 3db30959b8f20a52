/*
 * A 32-bit bitmap that either owns its pixels in pixels_ or shows a shared picture through
 * shared_, never both with content. Every writer reaches the pixels through the non-const Bits or
 * ScanLine, which call MakePrivate first, so sharing ends at the first write. Drawing onto the
 * bitmap maps logical rectangles to device ones by origin_ and cuts them to clip_. SaveState and
 * RestoreState push and pop both on saved_. DrawTo and CopyTo collect source, rectangles, clip and
 * mode into a TTransferArgs and pick a one-to-one or stretching transfer.
 */
#include "gui/Bitmap32.h"

#include <stdexcept>

#include "gui/Blend.h"
#include "gui/Resample.h"

namespace nimbrel::gui {

TBitmap32::TBitmap32(int width, int height, TColor32 fill) {
  // SetSize leaves the drawing state reset, so a newly built bitmap clips to its full bounds.
  // Clear is skipped for 0 because SetSize already zeroed every pixel.
  SetSize(width, height); // all pixels 0
  if (fill != 0)
    Clear(fill);
}

TBitmap32::TBitmap32(const TBitmap32 &other)
    : DrawMode(other.DrawMode), MasterAlpha(other.MasterAlpha), Resampler(other.Resampler), Font(other.Font),
      width_(other.width_), height_(other.height_), pixels_(other.pixels_), shared_(other.shared_) {
  // The drawing state is not copied: saved_ is emptied, the origin is 0 and the clip covers the
  // copied size.
  ResetState();
}

TBitmap32 &TBitmap32::operator=(const TBitmap32 &other) {
  if (this != &other) {
    DrawMode = other.DrawMode;
    MasterAlpha = other.MasterAlpha;
    Resampler = other.Resampler;
    Font = other.Font;
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    shared_ = other.shared_;
    ResetState();
  }
  return *this;
}

void TBitmap32::AssignPixels(const TBitmap32 &source) {
  if (this == &source)
    return;
  width_ = source.width_;
  height_ = source.height_;
  pixels_ = source.pixels_;
  shared_ = source.shared_;
  ResetState();
}

void TBitmap32::AssignPixels(TSharedBitmap picture) {
  if (picture && picture.get() == this)
    return;
  // Points at the owner of the pixels rather than at a bitmap that itself shares, so MakePrivate
  // and const Bits reach real pixels in one step.
  if (picture && picture->shared_)
    picture = picture->shared_; // show the pixels' owner directly
  width_ = picture ? picture->width_ : 0;
  height_ = picture ? picture->height_ : 0;
  pixels_ = {};
  // An empty picture keeps no reference. For example, a null picture gives 0 x 0 with shared_
  // null.
  shared_ = width_ > 0 && height_ > 0 ? std::move(picture) : nullptr;
  ResetState();
}

void TBitmap32::MakePrivate() {
  // Precondition: shared_ is set, because it is dereferenced without a check. Bits, Clear and
  // DrawTo call this only when shared_ is set.
  const TColor32 *bits = shared_->Bits();
  pixels_.assign(bits, bits + static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  shared_.reset();
}

void TBitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width > kMaxSide || height > kMaxSide)
    throw std::length_error("bitmap size out of range");
  // A zero side makes both sides zero, so SetSize(5, 0) gives 0 x 0 and Empty and BoundsRect
  // agree.
  if (width == 0 || height == 0)
    width = height = 0;
  // An unchanged size keeps both the pixels and any sharing. Only a real resize drops shared_ and
  // zero-fills.
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    shared_.reset();
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
  }
  ResetState();
}

TColor32 TBitmap32::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    return 0;
  // Reads through the const Bits, so reading a shared picture never forces a private copy.
  return Bits()[static_cast<std::size_t>(y) * width_ + x];
}

void TBitmap32::SetPixel(int x, int y, TColor32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    return;
  // Reached only after the bounds check, so a write outside the bitmap does not end sharing.
  Bits()[static_cast<std::size_t>(y) * width_ + x] = c;
}

void TBitmap32::ResetState() {
  origin_ = {};
  clip_ = BoundsRect();
  saved_.clear();
}

void TBitmap32::IntersectClipRect(const TRect &logical) {
  clip_ = Intersect(clip_, logical.Offset(origin_.X, origin_.Y));
}

void TBitmap32::SaveState() { saved_.push_back({origin_, clip_}); }

void TBitmap32::RestoreState() {
  if (saved_.empty()) {
    origin_ = {};
    clip_ = BoundsRect();
    return;
  }
  origin_ = saved_.back().origin;
  clip_ = saved_.back().clip;
  saved_.pop_back();
}

void TBitmap32::Clear(TColor32 c) {
  if (shared_) { // every pixel is overwritten: nothing to copy first
    shared_.reset();
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), c);
    return;
  }
  std::fill(pixels_.begin(), pixels_.end(), c);
}

void TBitmap32::FillRect(const TRect &logical, TColor32 c) {
  // clip_ always lies inside the bitmap, so r needs no further bounds check. The first ScanLine
  // makes the bitmap private, and only when r is non-empty.
  const TRect r = Intersect(clip_, logical.Offset(origin_.X, origin_.Y));
  for (int y = r.Top; y < r.Bottom; ++y)
    std::fill(ScanLine(y) + r.Left, ScanLine(y) + r.Right, c);
}

void TBitmap32::FillRectBlend(const TRect &logical, TColor32 c) {
  const TRect r = Intersect(clip_, logical.Offset(origin_.X, origin_.Y));
  const std::uint32_t a = AlphaOf(c);
  for (int y = r.Top; y < r.Bottom; ++y) {
    TColor32 *row = ScanLine(y);
    for (int x = r.Left; x < r.Right; ++x)
      row[x] = BlendPixel(c, row[x], a);
  }
}

void TBitmap32::BlendCoverage(int x, int y, const std::uint8_t *coverage, int width, int height, int stride,
                              TColor32 color) {
  if (!coverage || width <= 0 || height <= 0)
    return;
  const TRect placed = TRect{x, y, x + width, y + height}.Offset(origin_.X, origin_.Y);
  const TRect r = Intersect(clip_, placed);
  const std::uint32_t colorAlpha = AlphaOf(color);
  for (int dy = r.Top; dy < r.Bottom; ++dy) {
    // cov is shifted so that cov[dx] is coverage[(dy - placed.Top) * stride + dx - placed.Left].
    // For example, with the origin at 0, placed.Left = 10 and dx = 12, cov[12] reads the map's
    // third column.
    const std::uint8_t *cov = coverage + static_cast<std::ptrdiff_t>(dy - placed.Top) * stride - placed.Left;
    TColor32 *row = ScanLine(dy);
    for (int dx = r.Left; dx < r.Right; ++dx)
      row[dx] = BlendPixel(color, row[dx], MulDiv255(cov[dx], colorAlpha));
  }
}

void TBitmap32::DrawTo(TBitmap32 &target, const TRect &dst, const TRect &src) const {
  DrawTo(target, dst, src, DrawMode, MasterAlpha);
}

void TBitmap32::DrawTo(TBitmap32 &target, const TRect &dst, const TRect &src, TDrawMode mode,
                       std::uint8_t masterAlpha) const {
  if (Empty() || target.Empty() || dst.IsEmpty() || src.IsEmpty())
    return;
  // Makes source and target one private buffer before the transfer starts. A source pointer taken
  // before the first write therefore cannot go stale.
  if (&target == this && target.shared_)
    target.MakePrivate(); // a draw onto itself reads what it writes
  TTransferArgs args;
  args.source = this;
  args.sourceRect = src;
  args.destination = &target;
  // Only the destination goes through the target's origin. src stays in this bitmap's device
  // pixels.
  args.destRect = dst.Offset(target.origin_.X, target.origin_.Y);
  args.clip = target.clip_;
  args.mode = mode;
  args.masterAlpha = masterAlpha;
  // Sizes alone choose the path. For example, src 10 x 10 onto dst 20 x 10 stretches by the
  // resampler, while 10 x 10 onto 10 x 10 copies pixel for pixel.
  if (src.Width() == dst.Width() && src.Height() == dst.Height())
    TransferOneToOne(args);
  else if (Resampler == TResampler::rsBilinear)
    StretchBilinear(args);
  else
    StretchNearest(args);
}

void TBitmap32::DrawTo(TBitmap32 &target, int x, int y) const {
  // dst has this bitmap's own size, so this always takes the one-to-one path.
  DrawTo(target, TRect{x, y, x + width_, y + height_}, BoundsRect());
}

void TBitmap32::CopyTo(TBitmap32 &target, int x, int y) const {
  if (Empty() || target.Empty())
    return;
  if (&target == this && target.shared_)
    target.MakePrivate();
  TTransferArgs args;
  args.source = this;
  args.sourceRect = BoundsRect();
  args.destination = &target;
  args.destRect = TRect{x, y, x + width_, y + height_}.Offset(target.origin_.X, target.origin_.Y);
  args.clip = target.clip_;
  args.mode = TDrawMode::dmOpaque;
  TransferOneToOne(args);
}

} // namespace nimbrel::gui
