// The Win32 platform layer, linked into this test program: resource lookup in
// the program's own resource section, temporary files, and the system font
// table (its bounded change notice: test_win32_platform_threads.cpp).
#include <gtest/gtest.h>

#include <windows.h>
#undef FindResource // the macro would rename platform::FindResource

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Resources.h"
#include "platform/SystemFonts.h"
#include "platform/TempFiles.h"
#include "tests/windows/Win32TestSupport.h"

namespace nimbrel::test {
#undef FindResource

namespace {

std::string Text(const std::optional<std::span<const std::uint8_t>> &bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

TEST(Win32Platform, ResourcesByNameByNumberAndRefusals) {
  EXPECT_EQ(Text(platform::FindResource("RCDATA", "GREETING")).substr(0, 5), "hello");
  EXPECT_EQ(Text(platform::FindResource("rcdata", "greeting")).substr(0, 5), "hello") << "without regard to case";
  EXPECT_EQ(Text(platform::FindResource("TTFFONT", 30)).substr(0, 10), "font bytes");
  EXPECT_EQ(Text(platform::FindResource("TTFFONT", "#30")).substr(0, 10), "font bytes");
  for (const auto &[type, name] : {std::pair<std::string, std::string>{"RCDATA", "MISSING"},
                                   {"TTFFONT", "GREETING"},
                                   {"", "GREETING"},
                                   {"RCDATA", ""},
                                   {"RCDATA", std::string(300, 'A')},
                                   {"RCDATA", std::string("GREE\0TING", 9)}})
    EXPECT_FALSE(platform::FindResource(type, name)) << type << " / " << name.size();
  for (int id : {-1, 31, 0x10000, 70000})
    EXPECT_FALSE(platform::FindResource("TTFFONT", id)) << id;
}

TEST(Win32Platform, TemporaryFilesAreNewAndOursToWriteAndDelete) {
  std::error_code ec;
  const std::filesystem::path a = platform::CreateTempFile("FONT", ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::filesystem::path b = platform::CreateTempFile("FONT", ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.filename().string().rfind("FON", 0), 0u) << a;
  EXPECT_EQ((a.parent_path() / "").string(), wintest::TempFolder().string());
  EXPECT_TRUE(platform::FileExists(a));
  EXPECT_EQ(std::filesystem::file_size(a), 0u);

  const std::uint8_t first[] = {1, 2, 3, 4, 5, 6};
  const std::uint8_t second[] = {9, 8};
  ASSERT_TRUE(platform::WriteFileBytes(a, first, ec)) << ec.message();
  ASSERT_TRUE(platform::WriteFileBytes(a, second, ec)) << ec.message();
  EXPECT_EQ(std::filesystem::file_size(a), 2u) << "a rewrite empties the file first";
  EXPECT_TRUE(platform::RemoveFile(a));
  EXPECT_FALSE(platform::FileExists(a));
  EXPECT_FALSE(platform::RemoveFile(a));
  EXPECT_TRUE(platform::RemoveFile(b));

  for (const char *bad : {"", "a/b", "a\\b", "x y", "0123456789012345678901234567890123"}) {
    EXPECT_TRUE(platform::CreateTempFile(bad, ec).empty()) << bad;
    EXPECT_EQ(ec, std::make_error_code(std::errc::invalid_argument)) << bad;
  }
  EXPECT_TRUE(platform::CreateTempFile(std::filesystem::path("Z:\\no\\such\\folder"), "FONT", ec).empty());
  EXPECT_TRUE(ec);
}

TEST(Win32Platform, SystemFontTableTakesAndGivesBackAFontFile) {
  std::error_code ec;
  const std::filesystem::path copy = platform::CreateTempFile("TST", ec);
  ASSERT_FALSE(ec);
  std::filesystem::copy_file(NIMBREL_DISPLAY_FONT_TTF, copy, std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(platform::AddSystemFont(copy.string()));
  EXPECT_TRUE(wintest::FamilyIsInstalled(wintest::kDisplayFontFamily));
  // Wine keeps the build machine's own copy of the family and does not take a
  // second face of it from our file, so the first removal's answer is wine's
  // to give; a second one has nothing left to remove anywhere.
  platform::RemoveSystemFont(copy.string());
  EXPECT_FALSE(platform::RemoveSystemFont(copy.string())) << "removed once only";
  EXPECT_FALSE(platform::AddSystemFont(""));
  // A file that is no font is not added.
  const std::uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
  ASSERT_TRUE(platform::WriteFileBytes(copy, junk, ec));
  EXPECT_FALSE(platform::AddSystemFont(copy.string()));
  platform::RemoveFile(copy);
}

} // namespace

} // namespace nimbrel::test
