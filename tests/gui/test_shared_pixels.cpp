// A bitmap that shows a shared, immutable picture: it reads the picture's
// pixels without a copy, reading never copies, and every kind of write makes
// it a private copy first, so it always behaves like a bitmap that copied the
// picture, and the picture (and every other bitmap showing it) stays as it was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "gui/Bitmap32.h"

namespace nimbrel::test {

using namespace gui;

namespace {

// A picture whose pixels all differ, with some alpha.
TSharedBitmap Picture(int w = 5, int h = 4) {
  auto p = std::make_shared<TBitmap32>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p->SetPixel(x, y, Color32(10 * x, 20 * y, x + y, 128 + 16 * x));
  return p;
}

std::vector<TColor32> PixelsOf(const TBitmap32 &b) {
  const TColor32 *bits = b.Bits();
  return {bits, bits + static_cast<std::size_t>(b.Width()) * b.Height()};
}

} // namespace

TEST(SharedPixels, ShowsThePictureAndDrawsLikeACopyWithoutCopying) {
  const TSharedBitmap picture = Picture();
  TBitmap32 shown, copied;
  shown.DrawMode = copied.DrawMode = TDrawMode::dmBlend;
  shown.Resampler = copied.Resampler = TResampler::rsBilinear;
  shown.AssignPixels(picture);
  copied.AssignPixels(*picture);
  ASSERT_TRUE(shown.SharesPixels());
  EXPECT_FALSE(copied.SharesPixels());
  EXPECT_EQ(shown.Width(), 5);
  EXPECT_EQ(shown.Height(), 4);
  EXPECT_EQ(shown.DrawMode, TDrawMode::dmBlend); // settings stay the bitmap's own
  EXPECT_EQ(static_cast<const TBitmap32 &>(shown).Bits(), picture->Bits());
  EXPECT_EQ(shown.Pixel(3, 2), picture->Pixel(3, 2));

  // Drawn 1:1, stretched, and as a part: the same as the copy draws.
  for (const TRect &dst : {TRect{1, 1, 6, 5}, TRect{0, 0, 9, 7}, TRect{2, 0, 4, 3}}) {
    TBitmap32 a(10, 8, 0xFF204060), b(10, 8, 0xFF204060);
    shown.DrawTo(a, dst, shown.BoundsRect());
    copied.DrawTo(b, dst, copied.BoundsRect());
    EXPECT_EQ(PixelsOf(a), PixelsOf(b)) << dst.Left << "," << dst.Top << " " << dst.Width() << "x" << dst.Height();
  }
  // Reading, drawing from it and copying it leave it sharing; a copy shares too.
  TBitmap32 another = shown;
  EXPECT_TRUE(shown.SharesPixels());
  EXPECT_TRUE(another.SharesPixels());
  EXPECT_EQ(PixelsOf(another), PixelsOf(*picture));
}

struct TWriteCase {
  const char *what;
  std::function<void(TBitmap32 &)> write;
};

// Each write, done on a bitmap showing the picture and on a private copy,
// gives the same pixels; the picture and a second bitmap showing it keep theirs.
TEST(SharedPixels, EveryWriteMakesAPrivateCopyFirst) {
  const std::uint8_t coverage[4] = {255, 128, 0, 64};
  const TWriteCase cases[] = {
      {"SetPixel", [](TBitmap32 &b) { b.SetPixel(1, 1, 0xFF00FF00); }},
      {"Bits", [](TBitmap32 &b) { b.Bits()[7] = 0x12345678; }},
      {"ScanLine", [](TBitmap32 &b) { b.ScanLine(3)[4] = 0x87654321; }},
      {"Clear", [](TBitmap32 &b) { b.Clear(0xFF0000FF); }},
      {"FillRect",
       [](TBitmap32 &b) {
         b.FillRect({1, 0, 3, 2}, 0xFFFFFFFF);
       }},
      {"FillRectBlend",
       [](TBitmap32 &b) {
         b.FillRectBlend({0, 1, 5, 3}, 0x80FF8000);
       }},
      {"BlendCoverage", [&](TBitmap32 &b) { b.BlendCoverage(1, 1, coverage, 2, 2, 2, 0xFFFFFF00); }},
      {"target of a draw", [](TBitmap32 &b) { TBitmap32(2, 2, 0x80FFFFFF).DrawTo(b, 1, 1); }},
      {"target of a copy", [](TBitmap32 &b) { TBitmap32(2, 2, 0xFF000000).CopyTo(b, 3, 2); }},
      {"draw onto itself",
       [](TBitmap32 &b) {
         b.DrawTo(b, TRect{1, 0, 4, 2}, TRect{0, 0, 3, 2}, TDrawMode::dmBlend, 200);
       }},
      {"copy onto itself", [](TBitmap32 &b) { b.CopyTo(b, 1, 0); }},
      {"SetSize to another size", [](TBitmap32 &b) { b.SetSize(3, 3); }},
  };
  for (const TWriteCase &c : cases) {
    const TSharedBitmap picture = Picture();
    const std::vector<TColor32> original = PixelsOf(*picture);
    TBitmap32 shown, bystander, expected;
    shown.AssignPixels(picture);
    bystander.AssignPixels(picture);
    expected.AssignPixels(*picture);
    c.write(shown);
    c.write(expected);
    EXPECT_FALSE(shown.SharesPixels()) << c.what;
    EXPECT_EQ(shown.Width(), expected.Width()) << c.what;
    EXPECT_EQ(PixelsOf(shown), PixelsOf(expected)) << c.what;
    EXPECT_EQ(PixelsOf(*picture), original) << c.what;
    EXPECT_TRUE(bystander.SharesPixels()) << c.what;
    EXPECT_EQ(PixelsOf(bystander), original) << c.what;
  }
}

TEST(SharedPixels, TheSameSizeKeepsThePictureANullOneEmptiesTheBitmap) {
  const TSharedBitmap picture = Picture();
  TBitmap32 b(2, 2, 0xFFFFFFFF);
  b.AssignPixels(picture);
  b.SetSize(5, 4); // an unchanged size keeps the pixels
  EXPECT_TRUE(b.SharesPixels());
  EXPECT_EQ(PixelsOf(b), PixelsOf(*picture));
  b.AssignPixels(TSharedBitmap{});
  EXPECT_TRUE(b.Empty());
  EXPECT_FALSE(b.SharesPixels());
  b.AssignPixels(std::make_shared<const TBitmap32>()); // an empty picture: an empty bitmap
  EXPECT_TRUE(b.Empty());
  EXPECT_FALSE(b.SharesPixels());
}

} // namespace nimbrel::test
