// The spin editor against its reference picture (tests/reference/, see
// tests/support/ReferencePicture.h): program "Old Spin", as it opens. Every
// editor of a process shows the same pictures, decoded once: an editor opened
// beside another instance's (which has already drawn many dial frames), and
// an editor closed and opened again, look exactly like the reference too.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "host/HostLibrary.h"
#include "tests/support/ReferencePicture.h"

namespace nimbrel::test {

namespace {

const std::string kPluginPath = std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so";
const std::string kReference = "twirlix-editor-oldspin.png";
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

::testing::AssertionResult LooksLikeTheReference(host::TPlugin &plugin) {
  const std::optional<host::TEditorImage> image = plugin.RenderEditor();
  if (!image)
    return ::testing::AssertionFailure() << "no render";
  return MatchesReference({image->width, image->height, image->pixels}, kReference);
}

TEST(SpinEditorPictures, EditorsBesideAndAfterOthersLookLikeTheReference) {
  auto first = OldSpinWithEditor();
  ASSERT_TRUE(LooksLikeTheReference(*first));
  // The first editor draws dial frames from all over the strip.
  for (const char *speed : {"0", "3.3", "6.5", "9.9", "13", "1.7"}) {
    ASSERT_TRUE(first->SetParameterFromText(2, speed));
    first->EditorIdle();
    ASSERT_TRUE(first->RenderEditor().has_value());
  }

  auto second = OldSpinWithEditor();
  EXPECT_TRUE(LooksLikeTheReference(*second)) << "an editor opened beside another";

  first->CloseEditor();
  first->SetProgram(kOldSpin);
  ASSERT_TRUE(first->SelectHeadless());
  ASSERT_TRUE(first->OpenEditor());
  first->EditorIdle();
  EXPECT_TRUE(LooksLikeTheReference(*first)) << "an editor opened again";
  second->CloseEditor();
  second.reset();
  EXPECT_TRUE(LooksLikeTheReference(*first)) << "after the other instance went";
}

} // namespace

} // namespace nimbrel::test
