// The spin editor given a new scale while it is open, as a host adapter gives
// it through the core (plugin::TVSTModule::SetEditorScale: LV2's
// ui:scaleFactor, a VST 3 host's content scale): the module made in this
// process with the editor library's factory, behind its VST 2 record, whose
// host records the size-window request. The window lays itself out again and
// then looks exactly as an editor opened at that scale does (the reference
// pictures of the headless tests, 1x included), presses land where the fields
// are now drawn, and the host is asked to resize once per change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/FontRegistry.h"
#include "platform/Resources.h"
#include "plugin/HeadlessEditor.h"
#include "resources/DisplayFont.h"
#include "resources/PictureScale.h"
#include "resources/SpinLayout.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/ReferencePicture.h"
#include "twirlix/TwirlixModule.h"
#include "twirlix/editor/TwirlixEditorWindow.h"
#include "vst2/Vst2Effect.h"

namespace nimbrel::test {

namespace {

namespace layout = resources::spin_layout;

constexpr int kOldSpin = 5;

class SpinEditorRescale : public ::testing::Test {
protected:
  void SetUp() override {
    // The display font, as the plug-in registers it when it is loaded.
    const auto font = platform::FindResource(resources::kDisplayFontResourceType, resources::kDisplayFontResourceId);
    ASSERT_TRUE(font && gui::TFontRegistry::Instance().Register("spin-rescale/display-font.ttf", *font));
    effect = host.Make([](vst2::THostCallback callback) {
      return vst2::CreateEffect<twirlix::TTwirlixModule>(callback, vst2::TConnectMode::cmRequireHostVersion,
                                                         &twirlix::CreateTwirlixEditor);
    });
    ASSERT_NE(effect, nullptr);
    module = vst2::ModuleOf(effect);
  }
  void TearDown() override {
    if (effect)
      effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
  }

  TRender Render() {
    int width = 0, height = 0;
    EXPECT_TRUE(module->EditorSize(width, height));
    TRender r{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    plugin::THeadlessImage image{r.pixels.data(), width, height};
    EXPECT_EQ(module->HeadlessRequest(plugin::kHeadlessRender, 0, &image), 1);
    return r;
  }

  std::vector<host::TCallbackRecord> Resizes() { return host.Calls().Records(vst2::audioMasterSizeWindow); }

  TRecordingHost host;
  vst2::AEffect *effect = nullptr;
  plugin::TVSTModule *module = nullptr;
};

TEST_F(SpinEditorRescale, ANewScaleWhileOpenLaysTheEditorOutAsIfOpenedAtIt) {
  ASSERT_TRUE(module->SelectProgram(kOldSpin));
  module->SetEditorScale(2.0);
  module->SelectHeadless();
  ASSERT_TRUE(module->OpenEditor(nullptr));
  EXPECT_TRUE(MatchesReference(Render(), "twirlix-editor-oldspin-200.png"));

  const struct {
    double given;
    resources::TPictureScale scale;
    const char *reference;
  } changes[] = {
      {1.5, resources::kScale150, "twirlix-editor-oldspin-150.png"},
      {1.0, resources::kScale100, "twirlix-editor-oldspin.png"},
      {2.0, resources::kScale200, "twirlix-editor-oldspin-200.png"},
      {0.0, resources::kScale100, "twirlix-editor-oldspin.png"}, // none given: the desktop's, here none
      {1.6, resources::kScale150, "twirlix-editor-oldspin-150.png"},
  };
  std::size_t resizes = 0;
  for (const auto &c : changes) {
    SCOPED_TRACE(c.given);
    EXPECT_TRUE(module->SetEditorScale(c.given));
    ++resizes;
    const std::vector<host::TCallbackRecord> asked = Resizes();
    ASSERT_EQ(asked.size(), resizes);
    EXPECT_EQ(asked.back().index, c.scale.Px(layout::kClientWidth));
    EXPECT_EQ(asked.back().value, c.scale.Px(layout::kClientHeight));
    EXPECT_TRUE(MatchesReference(Render(), c.reference));
  }
  EXPECT_FALSE(module->SetEditorScale(1.4)) << "1.4 draws at 1.5x too: no new size";
  EXPECT_EQ(Resizes().size(), resizes);
}

// After a change of scale the fields take presses where they are now drawn:
// the type field's centre at 1.5x steps "old one" on to "stereo a".
TEST_F(SpinEditorRescale, PressesLandWhereTheFieldsAreDrawnAfterAChange) {
  ASSERT_TRUE(module->SelectProgram(kOldSpin));
  module->SelectHeadless();
  ASSERT_TRUE(module->OpenEditor(nullptr));
  ASSERT_TRUE(module->SetEditorScale(1.5));
  const resources::TPictureRect type = resources::kScale150.Rect(layout::kTypeField);
  for (const plugin::THeadlessMouseKind kind : {plugin::kMouseDown, plugin::kMouseUp}) {
    plugin::THeadlessMouse mouse{kind, plugin::kButtonLeft, (type.Left + type.Right()) / 2,
                                 (type.Top + type.Bottom()) / 2};
    ASSERT_EQ(module->HeadlessRequest(plugin::kHeadlessMouse, 0, &mouse), 1);
  }
  EXPECT_EQ(module->ParameterDisplay(twirlix::kParamProcessType), "stereo a");
}

} // namespace

} // namespace nimbrel::test
