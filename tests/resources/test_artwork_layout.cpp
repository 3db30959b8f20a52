// Where things sit on the artwork: what the editors' click areas, labels and
// frame arithmetic rely on.
#include "Embedded.h"
#include "resources/SpinLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nimbrel::test {

namespace {

double Luminance(const std::uint8_t *p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// Angle in degrees clockwise from straight up of the centroid of `pixels`
// (selected by `take`) in the box, seen from (cx, cy).
template <class Take>
double CentroidAngle(const TRgba &img, int x0, int y0, int x1, int y1, double cx, double cy, Take take) {
  double sx = 0, sy = 0, n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (take(img.At(x, y))) {
        sx += x + 0.5;
        sy += y + 0.5;
        n += 1;
      }
  if (n == 0)
    return NAN;
  const double a = std::atan2(sx / n - cx, cy - sy / n) * 180 / M_PI;
  return a < 0 ? a + 360 : a;
}

TEST(DialStrip, FramePointersRunClockwiseAtTheirAngles) {
  const TRgba strip = Decode("STITCH");
  ASSERT_EQ(strip.width, 63 * 127);
  auto pointer = [](const std::uint8_t *p) { return p[3] == 255 && p[2] > 190 && p[1] > 170 && p[2] - p[0] > 80; };
  for (int k = 0; k < 63; ++k) {
    const double expected = std::fmod(200 + 320 * (k + 0.5) / 63, 360.0);
    const double measured = CentroidAngle(strip, k * 127, 0, k * 127 + 127, 127, k * 127 + 63.5, 63.5, pointer);
    double diff = std::fabs(measured - expected);
    diff = std::fmin(diff, 360 - diff);
    EXPECT_LT(diff, 2.0) << "frame " << k << " pointer at " << measured << ", expected " << expected;
  }
}

TEST(NeedleStrips, FramesSweepSmoothlyFromLowestToHighest) {
  for (std::string_view name : {"Old", "Yellow"}) {
    SCOPED_TRACE(std::string(name));
    const TRgba strip = Decode(name);
    ASSERT_EQ(strip.width, 63 * 170);
    std::vector<double> angles;
    for (int k = 0; k < 63; ++k) {
      // The needle above the pivot cover, seen from below the frame's centre.
      const double a = CentroidAngle(strip, k * 170, 10, k * 170 + 166, 80, k * 170 + 83, 136,
                                     [](const std::uint8_t *p) { return p[3] > 128; });
      ASSERT_FALSE(std::isnan(a)) << "no needle in frame " << k;
      angles.push_back(a > 180 ? a - 360 : a);
    }
    EXPECT_LT(angles.front(), -30);
    EXPECT_GT(angles.back(), 30);
    double minStep = 1e9, maxStep = 0;
    for (int k = 1; k < 63; ++k) {
      const double step = angles[k] - angles[k - 1];
      minStep = std::fmin(minStep, step);
      maxStep = std::fmax(maxStep, step);
    }
    EXPECT_GT(minStep, 0.5) << "needle does not advance every frame";
    EXPECT_LT(maxStep, 2.5) << "needle jumps";
  }
}

// Bright print (captions, address) inside `inside` and nowhere else in `around`.
struct TBox {
  int x0, y0, x1, y1; // inclusive
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

void ExpectPrintOnlyInside(const TRgba &img, TBox inside, TBox around, double threshold) {
  int in = 0, out = 0;
  for (int y = around.y0; y <= around.y1; ++y)
    for (int x = around.x0; x <= around.x1; ++x)
      if (Luminance(img.At(x, y)) > threshold)
        (inside.Contains(x, y) ? in : out) += 1;
  EXPECT_GT(in, 20);
  EXPECT_EQ(out, 0);
}

TEST(SpinBackground, PrintedWordsFillTheirClickAreas) {
  const TRgba bg = Decode("TWIRLIX");
  ASSERT_EQ(bg.width, 454);
  {
    SCOPED_TRACE("web address");
    ExpectPrintOnlyInside(bg, {345, 9, 440, 20}, {330, 0, 453, 20}, 120);
  }
  {
    SCOPED_TRACE("type caption");
    ExpectPrintOnlyInside(bg, {26, 23, 48, 33}, {14, 14, 54, 40}, 120);
  }
}

// The box a printed field covers: the columns and rows, within three pixels
// round `expected`, where some pixel differs clearly from the panel three
// pixels outside the expected box (in the same row, or the same column).
TBox MeasuredField(const TRgba &img, const resources::spin_layout::TPictureRect &expected) {
  auto differs = [&](int x, int y, int refX, int refY) {
    return std::fabs(Luminance(img.At(x, y)) - Luminance(img.At(refX, refY))) > 15;
  };
  TBox found{-1, -1, -1, -1};
  for (int x = expected.Left - 3; x <= expected.Right() + 3; ++x)
    for (int y = expected.Top + 5; y <= expected.Bottom() - 5; ++y)
      if (differs(x, y, expected.Left - 3, y)) {
        if (found.x0 < 0)
          found.x0 = x;
        found.x1 = x;
        break;
      }
  for (int y = expected.Top - 3; y <= expected.Bottom() + 3; ++y)
    for (int x = expected.Left + 5; x <= expected.Right() - 2 * resources::spin_layout::kStepMarkWidth - 5; ++x)
      if (differs(x, y, x, expected.Top - 3)) {
        if (found.y0 < 0)
          found.y0 = y;
        found.y1 = y;
        break;
      }
  return found;
}

// The type and colour fields are printed exactly where the editor takes
// presses for them, and their step marks lie in their press boxes: the back
// mark points left (more print in its box's right half, the triangle's base),
// the forward mark right. At 1x and, scaled by the one rule, at 2x.
TEST(SpinBackground, FieldsAndStepMarksArePrintedWhereTheyArePressed) {
  namespace layout = resources::spin_layout;
  for (const auto &[picture, scale] :
       {std::pair{"TWIRLIX", resources::kScale100}, std::pair{"TWIRLIX_200", resources::kScale200}}) {
    SCOPED_TRACE(picture);
    const TRgba bg = Decode(picture);
    ASSERT_EQ(bg.width, scale.Px(454));
    for (const auto &[name, unscaled] :
         {std::pair{"type field", layout::kTypeField}, std::pair{"colour field", layout::kColourField}}) {
      SCOPED_TRACE(name);
      const layout::TPictureRect field = scale.Rect(unscaled);
      const TBox measured = MeasuredField(bg, field);
      EXPECT_EQ(measured.x0, field.Left);
      EXPECT_EQ(measured.x1, field.Right());
      EXPECT_EQ(measured.y0, field.Top);
      EXPECT_EQ(measured.y1, field.Bottom());

      const layout::TPictureRect back = scale.Rect(layout::StepBackMark(unscaled)),
                                 forward = scale.Rect(layout::StepForwardMark(unscaled));
      int left[2] = {0, 0}, right[2] = {0, 0}, elsewhere = 0;
      for (int y = field.Top; y <= field.Bottom(); ++y)
        for (int x = field.Left; x <= field.Right(); ++x) {
          if (Luminance(bg.At(x, y)) <= 120)
            continue;
          const layout::TPictureRect *boxes[2] = {&back, &forward};
          bool inMark = false;
          for (int m = 0; m < 2; ++m)
            if (boxes[m]->Contains(x, y)) {
              inMark = true;
              (2 * x < 2 * boxes[m]->Left + boxes[m]->Width - 1 ? left[m] : right[m]) += 1;
            }
          elsewhere += inMark ? 0 : 1;
        }
      EXPECT_EQ(elsewhere, 0) << "print in the field outside its step marks";
      EXPECT_GT(left[0] + right[0], 10) << "no back mark";
      EXPECT_GT(left[1] + right[1], 10) << "no forward mark";
      EXPECT_GT(right[0], left[0]) << "the back mark does not point left";
      EXPECT_GT(left[1], right[1]) << "the forward mark does not point right";
    }
  }
}

TEST(SpinBackground, LabelPlacesAreDarkForTheLightLabelText) {
  const TRgba bg = Decode("TWIRLIX");
  const TBox places[] = {{60, 19, 86, 32}, {76, 57, 109, 70}, {357, 29, 400, 42}};
  for (const TBox &b : places) {
    double sum = 0, n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x) {
        sum += Luminance(bg.At(x, y));
        n += 1;
      }
    EXPECT_LT(sum / n, 40) << "at " << b.x0 << "," << b.y0; // the labels are (237, 234, 253)
  }
}

} // namespace

} // namespace nimbrel::test
