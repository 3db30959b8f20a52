// The spin editor at 1.5x and 2x, through the built plug-in's entry and the
// headless protocol, the scale given by the user's variable NIMBREL_UI_SCALE
// (read when the editor opens): its size, its reference pictures (drawn at the
// scale, not enlarged), and presses at the scaled corners and centres of every
// area (the fields and their step marks, the random-type word, the web
// address), and the dial turned round its scaled centre, each doing what the
// same press does at 1x.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/HostLibrary.h"
#include "resources/PictureScale.h"
#include "resources/SpinLayout.h"
#include "tests/support/ReferencePicture.h"
#include "tests/twirlix_editor/FakeBrowser.h"
#include "tests/twirlix_editor/SpinEditorFixture.h"

namespace nimbrel::test {

using namespace spin_editor_test;

namespace {

namespace layout = resources::spin_layout;
using resources::TPictureRect;
using resources::TPictureScale;

struct TScaleCase {
  const char *variable; // NIMBREL_UI_SCALE
  TPictureScale scale;
  const char *reference;
};

const TScaleCase kScales[] = {
    {"1.5", resources::kScale150, "twirlix-editor-oldspin-150.png"},
    {"2", resources::kScale200, "twirlix-editor-oldspin-200.png"},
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

class ScaledSpinEditor : public SpinEditor, public ::testing::WithParamInterface<TScaleCase> {
protected:
  void SetUp() override {
    ::setenv("NIMBREL_UI_SCALE", GetParam().variable, 1);
    SpinEditor::SetUp();
  }
  void TearDown() override { ::unsetenv("NIMBREL_UI_SCALE"); }

  TPictureScale Scale() const { return GetParam().scale; }
  TPictureRect At(const TPictureRect &r) const { return Scale().Rect(r); }

  void Restart(const char *type = "4", const char *count = "8") {
    if (plugin->EditorIsOpen())
      plugin->CloseEditor();
    SetByText(kProcessType, type);
    SetByText(kCoefficients, count);
    OpenEditor();
    ClearNotices();
  }
};

TEST_P(ScaledSpinEditor, OpensAtItsScaleAndLooksLikeItsReferencePicture) {
  plugin->SetProgram(5); // "Old Spin"
  OpenEditor();
  plugin->EditorIdle();
  const std::optional<vst2::ERect> rect = plugin->EditorRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->right - rect->left, Scale().Px(layout::kClientWidth));
  EXPECT_EQ(rect->bottom - rect->top, Scale().Px(layout::kClientHeight));
  const std::optional<host::TEditorImage> image = plugin->RenderEditor();
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(MatchesReference({image->width, image->height, image->pixels}, GetParam().reference));
  EXPECT_GT(MixedBlocks(*image), 0.25) << "the picture looks enlarged from a smaller one";
  if (UpdatingReferences() && Scale() == resources::kScale200) {
    ASSERT_TRUE(WriteRender({image->width, image->height, image->pixels},
                            std::string(NIMBREL_SOURCE_DIR) + "/docs/images/twirlix-editor-2x.png"));
  }

  // Closed and opened again, at the same scale and with the same picture.
  plugin->CloseEditor();
  plugin->SetProgram(5);
  OpenEditor();
  const std::optional<host::TEditorImage> again = plugin->RenderEditor();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->pixels, image->pixels);
}

// What a press on a field does, as a press on its label would.
enum class TStep { kNothing, kBack, kForward, kResend };

struct TFieldPress {
  const char *where;
  int x, y;
  plugin::THeadlessMouseButton button;
  TStep step;
};

// Presses at the scaled field's corners and centre, on its scaled step marks
// and divider, and one pixel outside it on every side.
std::vector<TFieldPress> PressesOn(const TPictureRect &f, const TPictureRect &back, const TPictureRect &forward) {
  const int cx = (f.Left + f.Right()) / 2, cy = (f.Top + f.Bottom()) / 2;
  const int backX = (back.Left + back.Right()) / 2, forwardX = (forward.Left + forward.Right()) / 2;
  return {
      {"top left corner", f.Left, f.Top, plugin::kButtonLeft, TStep::kForward},
      {"bottom left corner", f.Left, f.Bottom(), plugin::kButtonRight, TStep::kBack},
      {"centre, left", cx, cy, plugin::kButtonLeft, TStep::kForward},
      {"centre, right", cx, cy, plugin::kButtonRight, TStep::kBack},
      {"centre, middle", cx, cy, plugin::kButtonMiddle, TStep::kResend},
      {"divider before the marks", back.Left - 1, cy, plugin::kButtonLeft, TStep::kForward},
      {"back mark centre, left", backX, cy, plugin::kButtonLeft, TStep::kBack},
      {"back mark top left", back.Left, f.Top, plugin::kButtonMiddle, TStep::kBack},
      {"back mark bottom right", back.Right(), f.Bottom(), plugin::kButtonLeft, TStep::kBack},
      {"forward mark top left", forward.Left, f.Top, plugin::kButtonRight, TStep::kForward},
      {"forward mark centre, right", forwardX, cy, plugin::kButtonRight, TStep::kForward},
      {"top right corner", f.Right(), f.Top, plugin::kButtonRight, TStep::kForward},
      {"bottom right corner", f.Right(), f.Bottom(), plugin::kButtonMiddle, TStep::kForward},
      {"left of the field", f.Left - 1, cy, plugin::kButtonLeft, TStep::kNothing},
      {"right of the field", f.Right() + 1, cy, plugin::kButtonLeft, TStep::kNothing},
      {"above the field", cx, f.Top - 1, plugin::kButtonLeft, TStep::kNothing},
      {"below the field", cx, f.Bottom() + 1, plugin::kButtonRight, TStep::kNothing},
  };
}

struct TFieldCase {
  const char *name;
  TPictureRect field;
  int parameter;
  int other;                // the other field's parameter, which must not move
  const char *otherDisplay; // and its display
  const char *back, *stay, *forward;
};

// From type 4 ("stereo d") and 8 coefficients (colour index 3).
const TFieldCase kFieldCases[] = {
    {"type field", layout::kTypeField, kProcessType, kCoefficients, "8", "stereo c", "stereo d", "mono"},
    {"colour field", layout::kColourField, kCoefficients, kProcessType, "stereo d", "4", "8", "16"},
};

TEST_P(ScaledSpinEditor, EachFieldStepsAtItsScaledCornersCentreAndMarks) {
  for (const TFieldCase &f : kFieldCases) {
    const std::vector<TFieldPress> presses =
        PressesOn(At(f.field), At(layout::StepBackMark(f.field)), At(layout::StepForwardMark(f.field)));
    for (const TFieldPress &p : presses) {
      SCOPED_TRACE(std::string(f.name) + ", " + p.where + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
      Restart();
      Press(p.x, p.y, p.button);
      const char *display = p.step == TStep::kBack ? f.back : p.step == TStep::kForward ? f.forward : f.stay;
      EXPECT_EQ(Notices().size(), p.step == TStep::kNothing ? 0u : 1u);
      EXPECT_EQ(plugin->ParameterDisplay(f.parameter), display);
      EXPECT_EQ(plugin->ParameterDisplay(f.other), f.otherDisplay) << "the other field moved";
    }
  }
}

// The corners and centre of a printed area, and one pixel beyond each side.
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

TEST_P(ScaledSpinEditor, TheRandomTypeWordReactsWithinItsScaledBounds) {
  for (const TAreaPress &p : PressesOn(At(layout::kRandomTypeArea))) {
    SCOPED_TRACE(std::string(p.where) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    Restart();
    Press(p.x, p.y);
    const std::vector<TNotice> notices = Notices();
    ASSERT_EQ(notices.size(), p.inside ? 1u : 0u);
    if (p.inside) {
      EXPECT_EQ(notices[0].index, kProcessType);
      EXPECT_NE(plugin->ParameterDisplay(kProcessType), "stereo d") << "a random type other than the shown one";
    }
  }
}

// The dial's control, once sized to one frame of its strip.
TPictureRect DialControl(TPictureScale scale) {
  return {scale.Px(layout::kDialArea.Left), scale.Px(layout::kDialArea.Top), scale.Px(layout::kDialFrameSize),
          scale.Px(layout::kDialFrameSize)};
}

// The dial's control reaches over the web address's bottom left corner (at 1x
// too): there the press goes to the dial, so that corner is pressed in the
// first column beside the dial.
TEST_P(ScaledSpinEditor, TheWebAddressReactsWithinItsScaledBounds) {
  Restart();
  std::size_t opened = 0;
  TFakeBrowser browser;
  const TPictureRect dial = DialControl(Scale());
  for (TAreaPress p : PressesOn(At(layout::kWebAddressArea))) {
    if (p.inside && dial.Contains(p.x, p.y))
      p.x = dial.Right() + 1;
    SCOPED_TRACE(std::string(p.where) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    Press(p.x, p.y);
    opened += p.inside ? 1 : 0;
    EXPECT_EQ(browser.Opened().size(), opened);
  }
  EXPECT_TRUE(Notices().empty());
}

// The dial follows the pointer's angle round its centre: a drag to the same
// angle gives the same speed at every scale as at 1x (an instance opened at
// 1x beside it), the pointer as far out as the scale makes it; the dial's
// drawn frame moves along.
TEST_P(ScaledSpinEditor, TheDialTurnsRoundItsScaledCentreAsAt1x) {
  Restart();
  auto atOne = host::TPlugin::Load(kPluginPath);
  atOne->Open();
  ::setenv("NIMBREL_UI_SCALE", "1", 1);
  ASSERT_TRUE(atOne->SelectHeadless());
  ASSERT_TRUE(atOne->OpenEditor());
  ::setenv("NIMBREL_UI_SCALE", GetParam().variable, 1);

  // Straight up, right, down to the right and left: 0, 90, 135 and 270 degrees.
  const struct { int dx, dy; } drags[] = {{0, -1}, {1, 0}, {1, 1}, {-1, 0}};
  for (const auto &d : drags) {
    SCOPED_TRACE(std::to_string(d.dx) + "," + std::to_string(d.dy));
    const auto drag = [&](host::TPlugin &p, TPictureScale scale) {
      const TPictureRect dial = DialControl(scale);
      const int cx = dial.Left + dial.Width / 2, cy = dial.Top + dial.Height / 2;
      p.Drag(cx + d.dx * scale.Px(10), cy + d.dy * scale.Px(10), cx + d.dx * scale.Px(40), cy + d.dy * scale.Px(40));
      return p.ParameterDisplay(kLfoSpeed);
    };
    const std::optional<host::TEditorImage> before = plugin->RenderEditor();
    const std::string shown = drag(*plugin, Scale());
    EXPECT_EQ(shown, drag(*atOne, resources::kScale100));
    EXPECT_NE(shown, "0") << "the dial did not turn";
    const std::optional<host::TEditorImage> after = plugin->RenderEditor();
    ASSERT_TRUE(before && after);
    EXPECT_NE(before->pixels, after->pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledSpinEditor, ::testing::ValuesIn(kScales), NameOf);

} // namespace

} // namespace nimbrel::test
