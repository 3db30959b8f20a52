// The display font's install and remove routines with the system functions
// replaced where a failure is to be shown, and with the real ones (temporary
// files, the toolkit's font registry) for the path that works.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FontFolder.h"
#include "gui/FontRegistry.h"
#include "platform/Resources.h"
#include "twirlix/FontInstall.h"

namespace nimbrel::test {

namespace {

namespace fs = std::filesystem;
using font_test::FontFiles;
using font_test::FreshFolder;
using nimbrel::twirlix::TFontInstallation;
using nimbrel::twirlix::TFontInstallSystem;

// Tests the display font's install object, which runs on a table of replaceable system functions.
// The fixture starts from the default table, points its temporary folder at a fresh directory and
// wraps the add and remove calls so that each path is recorded before the real call runs. The
// tests then pair start-ups with close-downs on one installation, run two installations side by
// side, and swap single functions for failing ones. After each step they check the toolkit's font
// registry and the font files left in the folder.
constexpr const char *kFamily = "Clear Sans";

class FontInstall : public ::testing::Test {
protected:
  void SetUp() override {
    folder = FreshFolder("spin-font-unit");
    system = TFontInstallSystem::Default();
    // The lambda reads the member at call time, so every installation writes into this test's own
    // folder, which TearDown deletes.
    system.TempFolder = [this] { return folder; };
    // The default function is copied out before the member is reassigned, so the wrapper calls the
    // real one; capturing the member itself would make the wrapper call itself.
    const auto add = system.AddFont;
    system.AddFont = [this, add](const std::string &path, std::span<const std::uint8_t> contents) {
      adds.push_back(path);
      return add(path, contents);
    };
    const auto remove = system.RemoveFont;
    system.RemoveFont = [this, remove](const std::string &path) {
      removes.push_back(path);
      return remove(path);
    };
    // The registry is one process-wide instance, so a family left registered by an earlier test
    // would make every Find check below meaningless.
    ASSERT_EQ(gui::TFontRegistry::Instance().Find(kFamily), nullptr);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
  TFontInstallSystem system;
  std::vector<std::string> adds, removes;
};

TEST_F(FontInstall, TheFontIsRegisteredExactlyBetweenStartUpAndCloseDown) {
  TFontInstallation install(system);
  install.StartUp();
  const std::vector<fs::path> files = FontFiles(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(install.FontPath(), files[0]);
  // The written file must hold the whole embedded resource, byte count for byte count.
  EXPECT_EQ(fs::file_size(files[0]), platform::FindResource("TTFFONT", 30)->size());
  ASSERT_NE(gui::TFontRegistry::Instance().Find(kFamily), nullptr);
  EXPECT_EQ(gui::TFontRegistry::Instance().ReferenceCount(files[0].string()), 1);

  // Only the first start-up installs, only the matching last close-down removes.
  install.StartUp();
  install.CloseDown();
  EXPECT_NE(gui::TFontRegistry::Instance().Find(kFamily), nullptr);
  EXPECT_EQ(adds.size(), 1u);
  EXPECT_TRUE(removes.empty());
  install.CloseDown();
  EXPECT_EQ(gui::TFontRegistry::Instance().Find(kFamily), nullptr);
  EXPECT_EQ(removes, adds);
  EXPECT_TRUE(FontFiles(folder).empty());
  // A close-down with no start-up left to match must not call RemoveFont again.
  install.CloseDown(); // one too many: nothing
  EXPECT_EQ(removes.size(), 1u);
}

TEST_F(FontInstall, TwoInstallationsUseTwoFiles) {
  TFontInstallation first(system), second(system);
  first.StartUp();
  second.StartUp();
  EXPECT_EQ(FontFiles(folder).size(), 2u);
  EXPECT_NE(first.FontPath(), second.FontPath());
  first.CloseDown();
  // Each installation registers its own file, so the family stays findable until the second file
  // is removed as well.
  EXPECT_NE(gui::TFontRegistry::Instance().Find(kFamily), nullptr); // the second still holds one
  second.CloseDown();
  EXPECT_EQ(gui::TFontRegistry::Instance().Find(kFamily), nullptr);
  EXPECT_TRUE(FontFiles(folder).empty());
}

// Each failure loads cleanly, registers nothing and leaves no file after close-down.
TEST_F(FontInstall, FailuresRegisterNothingAndLeaveNoFile) {
  struct TCase {
    const char *what;
    std::function<void(TFontInstallSystem &)> breakIt;
    // How many font files the folder holds between StartUp and CloseDown.
    std::size_t filesWhileLoaded;
  };
  const TCase cases[] = {
      {"no font resource", [](TFontInstallSystem &s) { s.FindFontResource = [] { return std::nullopt; }; }, 0},
      {"no temporary folder", [](TFontInstallSystem &s) { s.TempFolder = [] { return fs::path(); }; }, 0},
      {"temporary folder gone",
       [this](TFontInstallSystem &s) { s.TempFolder = [this] { return folder / "missing"; }; }, 0},
      {"no new file",
       [](TFontInstallSystem &s) { s.CreateFile = [](const fs::path &, std::string_view) { return fs::path(); }; },
       0},
      {"write fails",
       [](TFontInstallSystem &s) {
         s.WriteFile = [](const fs::path &p, std::span<const std::uint8_t>) {
           // Leaves a non-empty partial file behind, so CloseDown must delete a file that really
           // exists.
           std::ofstream(p) << "half a font"; // partly written, then failed
           return false;
         };
       },
       0},
      {"resource without bytes",
       [](TFontInstallSystem &s) {
         s.FindFontResource = [] {
           // An optional holding an empty span, unlike nullopt: the resource is found but has no
           // bytes, so an empty file is created and nothing is registered.
           return std::optional<std::span<const std::uint8_t>>(std::span<const std::uint8_t>());
         };
       },
       1}, // the empty file stays until close-down
      {"writer throws",
       [](TFontInstallSystem &s) {
         s.WriteFile = [](const fs::path &, std::span<const std::uint8_t>) -> bool {
           throw std::runtime_error("disk");
         };
       },
       0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case breaks its own copy of the table, recording wrappers included, so one case's
    // broken function never reaches the next case.
    TFontInstallSystem broken = system;
    c.breakIt(broken);
    TFontInstallation install(broken);
    install.StartUp();
    EXPECT_EQ(gui::TFontRegistry::Instance().Find(kFamily), nullptr);
    EXPECT_FALSE(install.Registered());
    EXPECT_EQ(FontFiles(folder).size(), c.filesWhileLoaded);
    install.CloseDown();
    // Whatever file the case left, including the empty one, must be gone after close-down.
    EXPECT_TRUE(FontFiles(folder).empty());
  }
}

} // namespace

} // namespace nimbrel::test
