// Each picture's PNG header: size, bit depth, colour type and no interlacing,
// exactly as the editors expect them; and the masked pictures' pixels.
#include "Embedded.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nimbrel::test {

namespace {

// Reads the four bytes at p as an unsigned number, most significant byte first, the order PNG uses
// for chunk lengths and header fields.
std::uint32_t BigEndian32(const std::uint8_t *p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// PNG colour-type codes: 2 is truecolour, 6 is truecolour with alpha.
constexpr int kRgb = 2, kRgba = 6;

struct TFormat {
  std::string_view name;
  std::uint32_t width, height;
  int colourType;
};

// Strip widths are frame count times frame width: 63 × 127 = 8001 for the dial, 63 × 170 = 10710
// for the needles; each 2x entry doubles both figures.
const TFormat kFormats[] = {
    {"TWIRLIX", 454, 237, kRgb},
    {"STITCH", 8001, 127, kRgba},
    {"Background", 454, 187, kRgb},
    {"BackgroundOld", 454, 187, kRgb},
    {"Bobble", 32, 32, kRgba},
    {"Yellow", 10710, 95, kRgba},
    {"Old", 10710, 95, kRgba},
    {"StyleOld", 48, 16, kRgba},
    {"StyleWhite", 61, 17, kRgba},
    // At 2x: every figure twice (the 1.5x pictures are made from these).
    {"TWIRLIX_200", 908, 474, kRgb},
    {"STITCH_200", 16002, 254, kRgba},
    {"Background_200", 908, 374, kRgb},
    {"BackgroundOld_200", 908, 374, kRgb},
    {"Bobble_200", 64, 64, kRgba},
    {"Yellow_200", 21420, 190, kRgba},
    {"Old_200", 21420, 190, kRgba},
    {"StyleOld_200", 96, 32, kRgba},
    {"StyleWhite_200", 122, 34, kRgba},
};

TEST(PictureFormat, HeadersAsTheEditorsExpect) {
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const TFormat &f : kFormats) {
    SCOPED_TRACE(std::string(f.name));
    auto bytes = Picture(f.name);
    ASSERT_TRUE(bytes);
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk: 4 for its length, 4 for its
    // type, 13 of data and a 4-byte CRC.
    ASSERT_GE(bytes->size(), 33u);
    const std::uint8_t *p = bytes->data();
    EXPECT_TRUE(std::equal(signature, signature + 8, p));
    // IHDR must come first with length 13; its data starts at byte 16 with width and height, then
    // bit depth at 24, colour type at 25 and interlace method at 28.
    EXPECT_EQ(BigEndian32(p + 8), 13u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(p + 12), 4), "IHDR");
    EXPECT_EQ(BigEndian32(p + 16), f.width);
    EXPECT_EQ(BigEndian32(p + 20), f.height);
    EXPECT_EQ(p[24], 8);            // bit depth
    EXPECT_EQ(p[25], f.colourType); // RGB or RGBA
    EXPECT_EQ(p[28], 0);            // not interlaced
    // Decoding as well shows that stb_image reads the same size the header states.
    const TRgba decoded = Decode(f.name);
    EXPECT_EQ(decoded.width, static_cast<int>(f.width));
    EXPECT_EQ(decoded.height, static_cast<int>(f.height));
  }
}

TEST(PictureFormat, MaskedPicturesUseBlackOnlyWhereTransparent) {
  for (std::string_view name : {"Bobble", "Yellow", "Old", "StyleOld", "StyleWhite", "Bobble_200", "Yellow_200",
                                "Old_200", "StyleOld_200", "StyleWhite_200"}) {
    SCOPED_TRACE(std::string(name));
    const TRgba img = Decode(name);
    ASSERT_GT(img.width, 0);
    std::size_t clear = 0, visible = 0, bad = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const std::uint8_t *p = img.At(x, y);
        // A pixel is bad when black and transparency disagree: every fully clear pixel must be
        // pure black, and no visible one may be.
        const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
        if (p[3] == 0) {
          ++clear;
          bad += black ? 0 : 1;
        } else {
          ++visible;
          bad += black ? 1 : 0;
        }
      }
    EXPECT_EQ(bad, 0u);
    EXPECT_GT(clear, 0u);
    EXPECT_GT(visible, 0u);
  }
}

TEST(PictureFormat, DialStripHasSoftEdgesAndClearCorners) {
  const TRgba strip = Decode("STITCH");
  ASSERT_EQ(strip.width, 8001);
  for (int k = 0; k < 63; ++k) {
    const int left = k * 127;
    // Frame k begins at column k*127; its four corners must be fully clear and its centre (63, 63)
    // fully opaque.
    for (auto [x, y] : {std::pair{0, 0}, {126, 0}, {0, 126}, {126, 126}})
      ASSERT_EQ(strip.At(left + x, y)[3], 0) << "frame " << k;
    ASSERT_EQ(strip.At(left + 63, 63)[3], 255) << "frame " << k;
  }
  std::size_t partial = 0;
  // Only frame 0 is scanned for partial alpha.
  for (int x = 0; x < 127; ++x)
    for (int y = 0; y < 127; ++y) {
      const int a = strip.At(x, y)[3];
      partial += (a > 0 && a < 255) ? 1 : 0;
    }
  EXPECT_GT(partial, 200u); // anti-aliased edge and shadow, not a hard cut-out
}

} // namespace

} // namespace nimbrel::test
