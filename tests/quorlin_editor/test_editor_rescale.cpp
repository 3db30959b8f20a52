// The meter editor given a new scale while it is open, as a host adapter gives
// it through the core (plugin::TVSTModule::SetEditorScale): the module made in
// this process with the editor library's factory, behind its VST 2 record. In
// either look and either mode, the rescaled window looks exactly as a window
// opened at that scale in the same state, and the host is asked to resize.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/HeadlessEditor.h"
#include "quorlin/QuorlinModule.h"
#include "quorlin/editor/MeterEditorWindow.h"
#include "resources/MeterLayout.h"
#include "resources/PictureScale.h"
#include "tests/support/RecordingHost.h"
#include "vst2/Vst2Effect.h"

namespace nimbrel::test {

namespace {

namespace layout = resources::meter_layout;

// One instance of the meter in this process, its editor open headless.
class TMeter {
public:
  explicit TMeter(TRecordingHost &host, double scale) {
    effect_ = host.Make([](vst2::THostCallback callback) {
      return vst2::CreateEffect<quorlin::TPMModule>(callback, vst2::TConnectMode::cmRequireHostVersion,
                                                    &quorlin::CreateMeterEditor);
    });
    if (!effect_)
      return;
    module_ = vst2::ModuleOf(effect_);
    module_->SetEditorScale(scale);
    module_->SelectHeadless();
    opened_ = module_->OpenEditor(nullptr);
  }
  ~TMeter() {
    if (effect_)
      effect_->dispatcher(effect_, vst2::effClose, 0, 0, nullptr, 0.0f);
  }
  TMeter(const TMeter &) = delete;
  TMeter &operator=(const TMeter &) = delete;

  bool Opened() const { return opened_; }
  plugin::TVSTModule &Module() { return *module_; }

  std::vector<std::uint32_t> Render() {
    int width = 0, height = 0;
    EXPECT_TRUE(module_->EditorSize(width, height));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    plugin::THeadlessImage image{pixels.data(), width, height};
    EXPECT_EQ(module_->HeadlessRequest(plugin::kHeadlessRender, 0, &image), 1);
    return pixels;
  }
  void Click(int x, int y) {
    plugin::THeadlessMouse down{plugin::kMouseDown, plugin::kButtonLeft, x, y};
    plugin::THeadlessMouse up{plugin::kMouseUp, plugin::kButtonLeft, x, y};
    EXPECT_EQ(module_->HeadlessRequest(plugin::kHeadlessAdvance, 600, nullptr), 1); // no double click
    EXPECT_EQ(module_->HeadlessRequest(plugin::kHeadlessMouse, 0, &down), 1);
    EXPECT_EQ(module_->HeadlessRequest(plugin::kHeadlessMouse, 0, &up), 1);
  }
  // Presses the style switch and the RMS area where they are drawn at `scale`.
  void LookBInRms(resources::TPictureScale scale) {
    const resources::TPictureRect style = scale.Rect(layout::kStyleSwitch), rms = scale.Rect(layout::kRMSArea);
    Click((style.Left + style.Right()) / 2, (style.Top + style.Bottom()) / 2);
    Click((rms.Left + rms.Right()) / 2, (rms.Top + rms.Bottom()) / 2);
  }

private:
  vst2::AEffect *effect_ = nullptr;
  plugin::TVSTModule *module_ = nullptr;
  bool opened_ = false;
};

TEST(MeterEditorRescale, ANewScaleWhileOpenLaysTheWindowOutAsIfOpenedAtIt) {
  TRecordingHost host;
  TMeter meter(host, 1.0);
  ASSERT_TRUE(meter.Opened());
  meter.LookBInRms(resources::kScale100);
  ASSERT_EQ(meter.Module().GetParameter(quorlin::kParamMode), 1.0f);
  std::size_t resizes = 0;
  for (const double scale : {2.0, 1.5, 1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const resources::TPictureScale s = resources::NearestPictureScale(scale);
    EXPECT_TRUE(meter.Module().SetEditorScale(scale));
    const std::vector<host::TCallbackRecord> asked = host.Calls().Records(vst2::audioMasterSizeWindow);
    ASSERT_EQ(asked.size(), ++resizes);
    EXPECT_EQ(asked.back().index, s.Px(layout::kClientWidth));
    EXPECT_EQ(asked.back().value, s.Px(layout::kClientHeight));

    TRecordingHost otherHost;
    TMeter fresh(otherHost, scale);
    ASSERT_TRUE(fresh.Opened());
    fresh.LookBInRms(s);
    EXPECT_TRUE(meter.Render() == fresh.Render()) << "the rescaled window differs from one opened at the scale";
  }
}

} // namespace

} // namespace nimbrel::test
