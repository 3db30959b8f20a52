// Where an editor's scale comes from (gui/UiScale.h): the texts each source
// gives, the order in which they count, and the pictures made smaller for the
// scales the plug-ins do not carry (gui/ReducedPicture.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "gui/ReducedPicture.h"
#include "gui/UiScale.h"

namespace nimbrel::test {

namespace {

// Sets (or, with null, removes) an environment variable for one scope.
class TEnvironment {
public:
  // The old value is saved before anything changes, so the destructor can put it back. A variable
  // that was unset before is removed again rather than left empty.
  TEnvironment(const char *name, const char *value) : name_(name) {
    // The pointer from getenv may not survive the setenv below, so its text is copied into saved_
    // at once.
    if (const char *old = std::getenv(name))
      saved_ = old;
    // A null value removes the variable, which lets a case test the unset state.
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~TEnvironment() {
    if (saved_)
      ::setenv(name_, saved_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // Copying is deleted because each copy's destructor would restore the variable again.
  TEnvironment(const TEnvironment &) = delete;
  TEnvironment &operator=(const TEnvironment &) = delete;

private:
  // Only the caller's pointer is kept, so the name must outlive the object; every caller here
  // passes a string literal.
  const char *name_;
  // Empty when the variable did not exist before the object was made.
  std::optional<std::string> saved_;
};

// A zero scale, given where a source has nothing to offer; the order table expects it to be passed
// over.
constexpr double kNone = 0.0;
// Together with -1.0 and HUGE_VAL, this checks that unusable host or desktop values are skipped.
// For example, host NaN with desktop 1.5 chooses 1.5.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Accepted texts are plain numbers, numbers with surrounding spaces, and a percent suffix with or
// without a space ("150%" gives 1.5). Zero, negatives, a comma decimal, trailing letters, nan, inf
// and a bare "%" give nothing.
TEST(UiScale, TextsOfTheUsersVariable) {
  const struct {
    const char *text;
    std::optional<double> scale;
  } cases[] = {
      {"2", 2.0},
      {"1.5", 1.5},
      {" 1.25 ", 1.25},
      {"150%", 1.5},
      {"200 %", 2.0},
      {"0", std::nullopt},
      {"-2", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1,5", std::nullopt},
      {"2x", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"%", std::nullopt},
  };
  // The text is printed in quotes so that surrounding spaces and the empty case show in a failure.
  for (const auto &c : cases)
    EXPECT_EQ(gui::ParseScale(c.text), c.scale) << '"' << c.text << '"';
}

// Only an entry named exactly Xft.dpi counts; "*dpi" and "Xft.dpix" do not. Its value must be a
// positive number, the final newline may be missing, and a later duplicate overrides an earlier
// one.
TEST(UiScale, XftDpiFromTheServersResourceDatabase) {
  const struct {
    const char *database;
    std::optional<double> dpi;
  } cases[] = {
      {"Xft.dpi:\t192\n", 192.0},
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144.0},
      {"Xcursor.size:\t24\nXft.dpi: 120", 120.0},
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0}, // the later entry wins
      {"", std::nullopt},
      {"Xft.antialias:\t1\n", std::nullopt},
      {"*dpi:\t192\n", std::nullopt},
      {"Xft.dpix:\t192\n", std::nullopt},
      {"Xft.dpi:\tlarge\n", std::nullopt},
      {"Xft.dpi:\t0\n", std::nullopt},
      {"Xft.dpi", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(gui::XftDpiOf(c.database), c.dpi) << '"' << c.database << '"';
}

// Only whole factors of one or more count: "1.5", "0", words and an unset variable all give 0.
TEST(UiScale, GdkScaleIsAWholeFactor) {
  const struct {
    const char *text;
    double scale;
  } cases[] = {{"2", 2.0}, {"1", 1.0}, {"3", 3.0}, {"1.5", 0.0}, {"0", 0.0}, {"two", 0.0}, {nullptr, 0.0}};
  for (const auto &c : cases) {
    // Each iteration sets GDK_SCALE for its own scope and restores it before the next case.
    const TEnvironment gdk("GDK_SCALE", c.text);
    EXPECT_EQ(gui::GdkScale(), c.scale) << (c.text ? c.text : "(unset)");
  }
}

// The user's variable, then the host's scale, then the desktop's, then 1.
TEST(UiScale, TheOrderOfTheSources) {
  const struct {
    const char *variable;
    double host, desktop, chosen;
  } cases[] = {
      {nullptr, kNone, kNone, 1.0},  {nullptr, kNone, 2.0, 2.0},  {nullptr, 1.5, 2.0, 1.5},
      {nullptr, 2.0, kNone, 2.0},    {nullptr, kNaN, 1.5, 1.5},   {nullptr, -1.0, kNaN, 1.0},
      {nullptr, HUGE_VAL, 2.0, 2.0}, {"1", 2.0, 2.0, 1.0},        {"2", kNone, kNone, 2.0},
      {"150%", 1.0, 1.0, 1.5},       {"nonsense", 2.0, 1.5, 2.0}, {"0", kNone, 1.5, 1.5},
  };
  // A usable variable beats both other sources: "1" gives 1 against host and desktop 2.0. Unusable
  // texts such as "nonsense" or "0" fall through to the host, then the desktop. With host -1 and
  // desktop NaN, nothing usable remains and the result is 1.
  for (const auto &c : cases) {
    const TEnvironment user("NIMBREL_UI_SCALE", c.variable);
    EXPECT_EQ(gui::ChooseUiScale(c.host, c.desktop), c.chosen)
        << "variable " << (c.variable ? c.variable : "(unset)") << ", host " << c.host << ", desktop " << c.desktop;
  }
}

// --- Pictures made smaller -----------------------------------------------------

constexpr gui::TColor32 kRed = 0xFFFF0000u, kWhite = 0xFFFFFFFFu, kClear = 0x00000000u;

gui::TBitmap32 Filled(int w, int h, gui::TColor32 c) { return gui::TBitmap32(w, h, c); }

// Frames are reduced one by one: no colour of one frame reaches its
// neighbour, and every new frame is whole.
TEST(ReducedPicture, StripsAreReducedFrameByFrame) {
  // Two 4x4 frames side by side, reduced to two 3x3 frames, give a 6x3 strip.
  gui::TBitmap32 strip(8, 4, kClear);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      strip.SetPixel(x, y, kRed); // frame 0 red, frame 1 clear
  const gui::TBitmap32 out = gui::ReducePicture(strip, {.frames = 2, .frameWidth = 3, .height = 3});
  ASSERT_EQ(out.Width(), 6);
  ASSERT_EQ(out.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(out.Pixel(x, y), x < 3 ? kRed : kClear) << x << "," << y;
}

// Colour is averaged over what is seen: a white pixel beside a transparent
// one gives half-transparent white, not grey.
TEST(ReducedPicture, TransparentPixelsLendNoColour) {
  // The opaque white pixel's colour survives unchanged. Only alpha is averaged: (255 + 0) / 2 =
  // 127.5, which is expected as 0x80.
  gui::TBitmap32 pair(2, 1, kClear);
  pair.SetPixel(0, 0, kWhite);
  const gui::TBitmap32 out = gui::ReducePicture(pair, {.frames = 1, .frameWidth = 1, .height = 1});
  ASSERT_EQ(out.Width(), 1);
  EXPECT_EQ(out.Pixel(0, 0), 0x80FFFFFFu);
}

// Masked pictures keep their rule: nothing visible is pure black, nothing
// transparent has a colour.
TEST(ReducedPicture, MaskedPicturesKeepTheirRule) {
  // An opaque black 4x4 picture with one clear corner pixel.
  gui::TBitmap32 black(4, 4, 0xFF000000u);
  black.SetPixel(3, 3, kClear);
  const gui::TBitmap32 masked =
      gui::ReducePicture(black, {.frames = 1, .frameWidth = 3, .height = 3, .masked = true});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      const gui::TColor32 p = masked.Pixel(x, y);
      // Each output pixel must have at least one non-zero colour channel, whatever its alpha.
      EXPECT_NE(p & 0x00FFFFFFu, 0u) << "pure black at " << x << "," << y;
    }
  // Without masked, the same source keeps pure opaque black at a corner far from the clear pixel.
  const gui::TBitmap32 plain = gui::ReducePicture(black, {.frames = 1, .frameWidth = 3, .height = 3});
  EXPECT_EQ(plain.Pixel(0, 0), 0xFF000000u);
}

TEST(ReducedPicture, UnsoundRequestsGiveNothing) {
  const gui::TBitmap32 source = Filled(9, 4, kRed);
  // Frames must be at least one and must divide the width; 9 % 2 leaves 1. The target may not
  // exceed a source frame: 9 / 3 = 3 is narrower than 4, and height 5 is taller than 4. Zero width
  // and negative height are refused too.
  const gui::TReduction unsound[] = {
      {.frames = 0, .frameWidth = 2, .height = 2},  {.frames = 2, .frameWidth = 2, .height = 2}, // 9 % 2
      {.frames = 3, .frameWidth = 4, .height = 2},                                               // larger
      {.frames = 1, .frameWidth = 9, .height = 5},  {.frames = 1, .frameWidth = 0, .height = 2},
      {.frames = 1, .frameWidth = 2, .height = -1},
  };
  for (const gui::TReduction &how : unsound)
    EXPECT_TRUE(gui::ReducePicture(source, how).Empty()) << how.frames << " " << how.frameWidth << " " << how.height;
  EXPECT_TRUE(gui::ReducePicture(gui::TBitmap32(), {.frames = 1, .frameWidth = 1, .height = 1}).Empty());
  // Even a null source yields a real bitmap that is empty, since the result is dereferenced here.
  EXPECT_TRUE(gui::SharedReducedPicture(nullptr, {.frames = 1, .frameWidth = 1, .height = 1})->Empty());
}

TEST(ReducedPicture, SharedOncePerSourceAndSize) {
  const auto source = std::make_shared<const gui::TBitmap32>(Filled(8, 8, kRed));
  const gui::TReduction six{.frames = 1, .frameWidth = 6, .height = 6};
  // Two requests with the same source and the same reduction must return the very same shared
  // bitmap.
  const gui::TSharedBitmap a = gui::SharedReducedPicture(source, six), b = gui::SharedReducedPicture(source, six);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->Width(), 6);
  // A different size for the same source is a separate entry in the cache.
  EXPECT_NE(gui::SharedReducedPicture(source, {.frames = 1, .frameWidth = 4, .height = 4}), a);
}

} // namespace

} // namespace nimbrel::test
