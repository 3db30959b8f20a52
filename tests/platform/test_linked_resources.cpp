// The spin plug-in's table as a plug-in sees it through FindResource: every
// picture and the font, byte for byte as rendered, and none of the meter's.
#include "platform/ResourceTable.h"
#include "platform/Resources.h"
#include "resources/DisplayFont.h"
#include "resources/ResourceNames.h"

#include "FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace nimbrel::resources {
// The table whose every entry must be absent here, walked in CarriesNothingOfTheMeter.
extern const platform::TResourceTable kQuorlinResources;
}

namespace nimbrel::test {

namespace {

const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads four bytes most significant first; for example, bytes 00 00 01 C6 give 454.
std::uint32_t BigEndian32(const std::uint8_t *p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Checks the PNG header: eight signature bytes, the IHDR chunk type at offset 12 after its 4-byte
// length, then big-endian width at 16 and height at 20. The 33 bytes are the signature plus the
// whole IHDR chunk (4 + 4 + 13 + 4).
void ExpectPng(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height) {
  ASSERT_GE(bytes.size(), 33u);
  EXPECT_TRUE(std::equal(kPngSignature, kPngSignature + 8, bytes.begin()));
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.data()) + 12, 4), "IHDR");
  EXPECT_EQ(BigEndian32(bytes.data() + 16), width);
  EXPECT_EQ(BigEndian32(bytes.data() + 20), height);
}

// Each picture's size is read from its embedded header before the bytes are compared with the
// file, so a failure shows the wrong dimension.
TEST(LinkedSpinResources, PicturesAreTheRenderedFiles) {
  struct TCase {
    std::string_view name;
    std::uint32_t width, height;
  } cases[] = {{resources::kSpinBackground, 454, 237}, {resources::kSpinDialStrip, 8001, 127}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.name));
    auto found = platform::FindResource(resources::kPictureType, c.name);
    ASSERT_TRUE(found);
    ExpectPng(*found, c.width, c.height);
    const auto file = ReadFileBytes(std::string(NIMBREL_ART_DIR) + "/" + std::string(c.name) + ".png");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::equal(found->begin(), found->end(), file.begin(), file.end()));
  }
}

TEST(LinkedSpinResources, FontUnderNumericIdentifier) {
  // The font is found by type and numeric identifier and must equal the TTF file at
  // NIMBREL_DISPLAY_FONT_TTF; its licence entry need only be present.
  auto font = platform::FindResource(resources::kDisplayFontResourceType, resources::kDisplayFontResourceId);
  ASSERT_TRUE(font);
  const auto file = ReadFileBytes(NIMBREL_DISPLAY_FONT_TTF);
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(std::equal(font->begin(), font->end(), file.begin(), file.end()));
  EXPECT_TRUE(platform::FindResource(resources::kDisplayFontLicenseType, resources::kDisplayFontLicenseName));
}

TEST(LinkedSpinResources, CarriesNothingOfTheMeter) {
  // Every entry of the other table must miss here under its own type and name; the name Background
  // and font identifier 31 are checked as well.
  for (const platform::TResourceEntry &e : resources::kQuorlinResources)
    EXPECT_FALSE(platform::FindResource(e.type, e.name)) << e.name;
  EXPECT_FALSE(platform::FindResource(resources::kPictureType, "Background"));
  EXPECT_FALSE(platform::FindResource("TTFFONT", 31));
}

} // namespace

} // namespace nimbrel::test
