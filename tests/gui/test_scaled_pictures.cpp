// The pictures at other scales: the one rule by which a 1x figure becomes a
// figure at a scale, the 2x pictures the plug-ins carry, and the 1.5x pictures
// the editors make from them (gui/ReducedPicture.h) against the 1.5x pictures
// the artwork step renders from the shapes themselves.
#include "gui/Png.h"
#include "gui/ReducedPicture.h"
#include "resources/MeterLayout.h"
#include "resources/PictureScale.h"
#include "resources/SpinLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace nimbrel::test {

namespace {

using resources::TPictureRect;
using resources::TPictureScale;

TEST(PictureScale, TheNearestOfTheThreeScales) {
  const struct {
    double factor;
    TPictureScale scale;
  } cases[] = {
      {1.0, resources::kScale100},      {0.5, resources::kScale100},
      {1.24, resources::kScale100},     {1.25, resources::kScale150},
      {1.5, resources::kScale150},      {1.74, resources::kScale150},
      {1.75, resources::kScale200},     {2.0, resources::kScale200},
      {4.0, resources::kScale200},      {0.0, resources::kScale100},
      {-2.0, resources::kScale100},     {std::numeric_limits<double>::quiet_NaN(), resources::kScale100},
      {HUGE_VAL, resources::kScale200},
  };
  for (const auto &c : cases)
    EXPECT_EQ(resources::NearestPictureScale(c.factor).Halves, c.scale.Halves) << c.factor;
}

// Rectangles scale by their corners: areas that touch at 1x touch at every
// scale, and a rectangle at 2x is exactly twice the 1x one.
TEST(PictureScale, AreasThatTouchKeepTouching) {
  namespace spin = resources::spin_layout;
  for (const TPictureScale scale : resources::kPictureScales) {
    for (const TPictureRect &field : {spin::kTypeField, spin::kColourField}) {
      const TPictureRect f = scale.Rect(field), back = scale.Rect(spin::StepBackMark(field)),
                         forward = scale.Rect(spin::StepForwardMark(field));
      EXPECT_EQ(back.Right() + 1, forward.Left);
      EXPECT_EQ(forward.Right(), f.Right());
      EXPECT_EQ(back.Top, f.Top);
      EXPECT_EQ(forward.Bottom(), f.Bottom());
    }
  }
  const TPictureRect r = resources::kScale200.Rect(spin::kWebAddressArea);
  EXPECT_EQ(r.Left, 2 * spin::kWebAddressArea.Left);
  EXPECT_EQ(r.Width, 2 * spin::kWebAddressArea.Width);
}

// The picture the artwork step rendered as `name` (a file of the build, which
// the plug-ins embed at 1x and 2x), decoded; empty when it cannot be read.
gui::TBitmap32 Rendered(const std::string &name) {
  std::ifstream file(std::string(NIMBREL_ART_DIR) + "/" + name + ".png", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  try {
    return gui::DecodePng(bytes);
  } catch (const gui::EPngError &) {
    return {};
  }
}

// The 1.5x picture the editors make from the embedded 2x one: the same size
// as the rendered one, and in colour (premultiplied, so that invisible pixels
// count for nothing) within a small average and a bound on nearly every pixel.
// The switch faces are mostly lettering, whose glyphs the renderer fits to
// each size's pixel grid: there the two differ more (measured: averages 8.8
// and 10.9, 5 % and 8 % of the pixels beyond the bound; the large pictures
// 0.2 to 2.7 and at most 1.1 %).
TEST(ScaledPictures, TheMadeOneAndAHalfPicturesMatchTheRenderedOnes) {
  namespace spin = resources::spin_layout;
  namespace meter = resources::meter_layout;
  const TPictureScale s = resources::kScale150;
  const struct {
    const char *name;
    int frames, frameWidth, height;
    bool masked;
    bool lettered = false; // a small face that is mostly text
  } pictures[] = {
      {"TWIRLIX", 1, spin::kClientWidth, spin::kClientHeight, false},
      {"STITCH", 63, spin::kDialFrameSize, spin::kDialFrameSize, false},
      {"Background", 1, meter::kClientWidth, meter::kClientHeight, false},
      {"BackgroundOld", 1, meter::kClientWidth, meter::kClientHeight, false},
      {"Bobble", 1, meter::kBobbleSize, meter::kBobbleSize, true},
      {"Yellow", 63, meter::kNeedleFrameWidth, meter::kNeedleFrameHeight, true},
      {"Old", 63, meter::kNeedleFrameWidth, meter::kNeedleFrameHeight, true},
      {"StyleOld", 1, meter::kStyleOldWidth, meter::kStyleOldHeight, true, true},
      {"StyleWhite", 1, meter::kStyleWhiteWidth, meter::kStyleWhiteHeight, true, true},
  };
  for (const auto &p : pictures) {
    SCOPED_TRACE(p.name);
    const std::string name = p.name;
    const gui::TBitmap32 larger = Rendered(name + "_200"), rendered = Rendered(name + "_150");
    ASSERT_FALSE(larger.Empty());
    ASSERT_EQ(larger.Width(), p.frames * resources::kScale200.Px(p.frameWidth));
    const gui::TBitmap32 made = gui::ReducePicture(larger, {.frames = p.frames,
                                                            .frameWidth = s.Px(p.frameWidth),
                                                            .height = s.Px(p.height),
                                                            .masked = p.masked,
                                                            .factor = s.Factor() / resources::kScale200.Factor()});
    ASSERT_EQ(made.Width(), rendered.Width());
    ASSERT_EQ(made.Height(), rendered.Height());
    ASSERT_EQ(made.Width(), p.frames * s.Px(p.frameWidth));
    double sum = 0;
    std::size_t far = 0, n = 0;
    for (int y = 0; y < made.Height(); ++y)
      for (int x = 0; x < made.Width(); ++x) {
        const gui::TColor32 m = made.Pixel(x, y), r = rendered.Pixel(x, y);
        const double ma = (m >> 24) / 255.0, ra = (r >> 24) / 255.0;
        double worst = std::fabs(ma - ra) * 255;
        for (int shift = 0; shift <= 16; shift += 8)
          worst = std::max(worst, std::fabs(((m >> shift) & 0xFF) * ma - ((r >> shift) & 0xFF) * ra));
        sum += worst;
        far += worst > 48 ? 1 : 0;
        ++n;
      }
    EXPECT_LT(sum / n, p.lettered ? 16.0 : 4.0) << "average difference";
    EXPECT_LT(static_cast<double>(far) / n, p.lettered ? 0.12 : 0.02) << "pixels far from the rendered picture";
  }
}

} // namespace

} // namespace nimbrel::test
