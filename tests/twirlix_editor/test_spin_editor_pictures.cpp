// Every spin editor of a process shows the same pictures, decoded once: an
// editor opened beside another instance's (which has already drawn many dial
// frames), and an editor closed and opened again, look exactly like the
// reference picture.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "gui/Png.h"
#include "host/HostLibrary.h"

namespace nimbrel::test {

namespace {

const std::string kPluginPath = std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so";
const std::string kReference = std::string(NIMBREL_SOURCE_DIR) + "/tests/reference/twirlix-editor-oldspin.png";
constexpr int kOldSpin = 5;

std::unique_ptr<host::TPlugin> OldSpinWithEditor() {
  auto plugin = host::TPlugin::Load(kPluginPath);
  plugin->Open();
  plugin->SetProgram(kOldSpin);
  EXPECT_TRUE(plugin->SelectHeadless());
  EXPECT_TRUE(plugin->OpenEditor());
  plugin->EditorIdle();
  return plugin;
}

// How many pixels of the editor's render differ from the reference picture.
int DifferencesFromReference(host::TPlugin &plugin) {
  const std::optional<host::TEditorImage> image = plugin.RenderEditor();
  if (!image)
    return -1;
  std::ifstream file(kReference, std::ios::binary);
  const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(file), {}};
  const gui::TBitmap32 reference = gui::DecodePng(png);
  if (reference.Width() != image->width || reference.Height() != image->height)
    return -1;
  int differing = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      differing += reference.Pixel(x, y) != image->pixels[static_cast<std::size_t>(y) * image->width + x];
  return differing;
}

TEST(SpinEditorPictures, EditorsBesideAndAfterOthersLookLikeTheReference) {
  auto first = OldSpinWithEditor();
  ASSERT_EQ(DifferencesFromReference(*first), 0);
  // The first editor draws dial frames from all over the strip.
  for (const char *speed : {"0", "3.3", "6.5", "9.9", "13", "1.7"}) {
    ASSERT_TRUE(first->SetParameterFromText(2, speed));
    first->EditorIdle();
    ASSERT_TRUE(first->RenderEditor().has_value());
  }

  auto second = OldSpinWithEditor();
  EXPECT_EQ(DifferencesFromReference(*second), 0) << "an editor opened beside another";

  first->CloseEditor();
  first->SetProgram(kOldSpin);
  ASSERT_TRUE(first->SelectHeadless());
  ASSERT_TRUE(first->OpenEditor());
  first->EditorIdle();
  EXPECT_EQ(DifferencesFromReference(*first), 0) << "an editor opened again";
  second->CloseEditor();
  second.reset();
  EXPECT_EQ(DifferencesFromReference(*first), 0) << "after the other instance went";
}

} // namespace

} // namespace nimbrel::test
