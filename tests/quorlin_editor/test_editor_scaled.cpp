// The meter editor at 1.5x and 2x, through the built plug-in's entry and the
// headless protocol, the scale given by the user's variable NIMBREL_UI_SCALE
// (read when the editor opens): its size, both looks against their reference
// pictures (drawn at the scale, not enlarged), and presses at the scaled
// corners and centres of the mode areas and the style switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/HostLibrary.h"
#include "plugin/HeadlessEditor.h"
#include "resources/MeterLayout.h"
#include "resources/PictureScale.h"
#include "tests/support/ReferencePicture.h"

namespace nimbrel::test {

namespace {

namespace layout = resources::meter_layout;
using resources::TPictureRect;
using resources::TPictureScale;

const std::string kPluginPath = std::string(NIMBREL_PLUGIN_DIR) + "/Quorlin.so";
constexpr int kMode = 0;         // Peak 0, RMS 1
constexpr int kTimerMs = 40;     // the meter's refresh tick
constexpr int kPastDouble = 600; // beyond the double-click time

struct TScaleCase {
  const char *variable; // NIMBREL_UI_SCALE
  TPictureScale scale;
  const char *lookA, *lookB;
};

const TScaleCase kScales[] = {
    {"1.5", resources::kScale150, "quorlin-look-a-150.png", "quorlin-look-b-150.png"},
    {"2", resources::kScale200, "quorlin-look-a-200.png", "quorlin-look-b-200.png"},
};

std::string NameOf(const ::testing::TestParamInfo<TScaleCase> &info) {
  return info.param.scale == resources::kScale150 ? "OneAndAHalf" : "Two";
}

// How many of the picture's aligned 2 x 2 blocks hold more than one colour:
// none in a picture enlarged by doubling its pixels.
double MixedBlocks(const host::TEditorImage &image) {
  std::size_t mixed = 0, blocks = 0;
  for (int y = 0; y + 1 < image.height; y += 2)
    for (int x = 0; x + 1 < image.width; x += 2) {
      const auto at = [&](int dx, int dy) {
        return image.pixels[static_cast<std::size_t>(y + dy) * image.width + x + dx] & 0xFFFFFFu;
      };
      const std::uint32_t c = at(0, 0);
      mixed += at(1, 0) != c || at(0, 1) != c || at(1, 1) != c ? 1 : 0;
      ++blocks;
    }
  return blocks ? static_cast<double>(mixed) / blocks : 0.0;
}

// The pixels of `area` in a render.
std::vector<std::uint32_t> Cut(const host::TEditorImage &image, const TPictureRect &area) {
  std::vector<std::uint32_t> out;
  for (int y = area.Top; y <= area.Bottom(); ++y)
    for (int x = area.Left; x <= area.Right(); ++x)
      out.push_back(image.pixels[static_cast<std::size_t>(y) * image.width + x]);
  return out;
}

class ScaledMeterEditor : public ::testing::TestWithParam<TScaleCase> {
protected:
  void SetUp() override {
    ::setenv("NIMBREL_UI_SCALE", GetParam().variable, 1);
    plugin = host::TPlugin::Load(kPluginPath);
    plugin->Open();
    ASSERT_TRUE(plugin->SelectHeadless());
    ASSERT_TRUE(plugin->OpenEditor());
  }
  void TearDown() override { ::unsetenv("NIMBREL_UI_SCALE"); }

  TPictureScale Scale() const { return GetParam().scale; }
  TPictureRect At(const TPictureRect &r) const { return Scale().Rect(r); }

  host::TEditorImage Render() {
    const std::optional<host::TEditorImage> image = plugin->RenderEditor();
    EXPECT_TRUE(image.has_value());
    return image.value_or(host::TEditorImage{});
  }

  // 0.1 s of a 1 kHz sine, amplitude 0.5 on the left and 0.9 on the right,
  // then one refresh tick: the needles of the 1x reference pictures.
  void FeedTones() {
    constexpr int kFrames = 4410, kBlock = 512;
    for (int done = 0; done < kFrames; done += kBlock) {
      const int n = std::min(kBlock, kFrames - done);
      host::TChannelBuffers in(2, n), out(2, n);
      for (int i = 0; i < n; ++i) {
        const double v = std::sin(2.0 * 3.14159265358979323846 * 1000.0 * (done + i) / 44100.0);
        in.Channel(0)[i] = static_cast<float>(0.5 * v);
        in.Channel(1)[i] = static_cast<float>(0.9 * v);
      }
      plugin->ProcessReplacing(in, out, n);
    }
    plugin->AdvanceClock(kTimerMs);
  }

  void Press(int x, int y) {
    plugin->AdvanceClock(kPastDouble);
    ASSERT_TRUE(plugin->Mouse(plugin::kMouseDown, plugin::kButtonLeft, x, y));
    ASSERT_TRUE(plugin->Mouse(plugin::kMouseUp, plugin::kButtonLeft, x, y));
  }

  std::unique_ptr<host::TPlugin> plugin;
};

TEST_P(ScaledMeterEditor, BothLooksAtTheScaleMatchTheirReferencePictures) {
  const std::optional<vst2::ERect> rect = plugin->EditorRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->right - rect->left, Scale().Px(layout::kClientWidth));
  EXPECT_EQ(rect->bottom - rect->top, Scale().Px(layout::kClientHeight));
  FeedTones();
  const host::TEditorImage lookA = Render();
  EXPECT_TRUE(MatchesReference({lookA.width, lookA.height, lookA.pixels}, GetParam().lookA));
  EXPECT_GT(MixedBlocks(lookA), 0.25) << "the picture looks enlarged from a smaller one";
  if (UpdatingReferences() && Scale() == resources::kScale200) {
    ASSERT_TRUE(WriteRender({lookA.width, lookA.height, lookA.pixels},
                            std::string(NIMBREL_SOURCE_DIR) + "/docs/images/quorlin-editor-2x.png"));
  }
  const TPictureRect style = At(layout::kStyleSwitch);
  Press((style.Left + style.Right()) / 2, (style.Top + style.Bottom()) / 2);
  const host::TEditorImage lookB = Render();
  EXPECT_TRUE(MatchesReference({lookB.width, lookB.height, lookB.pixels}, GetParam().lookB));
  EXPECT_GT(MixedBlocks(lookB), 0.25) << "the picture looks enlarged from a smaller one";
}

// The corners and centre of an area, and one pixel beyond each side.
struct TAreaPress {
  const char *where;
  int x, y;
  bool inside;
};

std::vector<TAreaPress> PressesOn(const TPictureRect &a) {
  const int cx = (a.Left + a.Right()) / 2, cy = (a.Top + a.Bottom()) / 2;
  return {{"top left", a.Left, a.Top, true},
          {"top right", a.Right(), a.Top, true},
          {"bottom left", a.Left, a.Bottom(), true},
          {"bottom right", a.Right(), a.Bottom(), true},
          {"centre", cx, cy, true},
          {"left of it", a.Left - 1, cy, false},
          {"right of it", a.Right() + 1, cy, false},
          {"above it", cx, a.Top - 1, false},
          {"below it", cx, a.Bottom() + 1, false}};
}

// A press inside a mode area sets the mode and moves the lamp beside it (its
// scaled place); a press beside the area does neither.
TEST_P(ScaledMeterEditor, TheModeAreasReactAtTheirScaledCornersAndCentres) {
  const struct {
    const char *name;
    TPictureRect area;
    float mode;
    int lampTop;
  } areas[] = {{"Peak", layout::kPeakArea, 0.0f, layout::kLampTopPeak},
               {"RMS", layout::kRMSArea, 1.0f, layout::kLampTopRMS}};
  for (const auto &a : areas) {
    const TPictureRect lamp = At({layout::kLampLeft, a.lampTop, layout::kLampWidth, layout::kLampHeight});
    for (const TAreaPress &p : PressesOn(At(a.area))) {
      SCOPED_TRACE(std::string(a.name) + ", " + p.where + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
      plugin->SetParameter(kMode, 1.0f - a.mode); // the other mode
      plugin->AdvanceClock(kTimerMs);             // the lamp follows it
      const std::vector<std::uint32_t> lampBefore = Cut(Render(), lamp);
      plugin->Callbacks().Clear();
      Press(p.x, p.y);
      const std::vector<host::TCallbackRecord> notices = plugin->Callbacks().Records(vst2::audioMasterAutomate);
      if (p.inside) {
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].index, kMode);
        EXPECT_EQ(notices[0].opt, a.mode);
        EXPECT_EQ(plugin->Parameter(kMode), a.mode);
        EXPECT_NE(Cut(Render(), lamp), lampBefore) << "the lamp did not come to its scaled place";
      } else {
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(plugin->Parameter(kMode), 1.0f - a.mode);
        EXPECT_EQ(Cut(Render(), lamp), lampBefore);
      }
    }
  }
}

// The style switch toggles the look at its scaled corners and centre, and
// nowhere beside it.
TEST_P(ScaledMeterEditor, TheStyleSwitchTogglesAtItsScaledCornersAndCentre) {
  const TPictureRect background = At({10, 10, 60, 20}); // a patch of the panel, which the look colours
  for (const TAreaPress &p : PressesOn(At(layout::kStyleSwitch))) {
    SCOPED_TRACE(std::string(p.where) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    const std::vector<std::uint32_t> before = Cut(Render(), background);
    Press(p.x, p.y);
    const std::vector<std::uint32_t> after = Cut(Render(), background);
    EXPECT_EQ(after != before, p.inside);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledMeterEditor, ::testing::ValuesIn(kScales), NameOf);

} // namespace

} // namespace nimbrel::test
