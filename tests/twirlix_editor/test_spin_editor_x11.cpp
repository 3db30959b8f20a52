// The spin editor on a real display: Twirlix.so loaded through its entry, its
// editor opened into a parent window on a private Xvfb server, a press on the
// type label made with synthetic pointer events, and a screenshot of the
// editor's window compared with the headless render of the same state; then
// presses all over the printed type and colour fields, as a musician makes them.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>

#include "host/HostLibrary.h"
#include "plugin/HeadlessEditor.h"
#include "resources/SpinLayout.h"
#include "tests/support/X11EditorTest.h"

namespace nimbrel::test {

using namespace std::chrono_literals;

namespace {

const std::string kPluginPath = std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so";

class SpinEditorX11 : public x11test::TX11EditorTest {
protected:
  SpinEditorX11() : TX11EditorTest(500, 300) {}
};

TEST_F(SpinEditorX11, APressOnTheTypeLabelStepsTheTypeAndTheWindowShowsTheHeadlessPicture) {
  auto plugin = host::TPlugin::Load(kPluginPath);
  plugin->Open();
  plugin->SetProgram(5); // "Old Spin"
  ASSERT_TRUE(plugin->OpenEditor(ParentHandle()));
  ASSERT_EQ(Children().size(), 1u);
  IdleFor(*plugin, 50ms); // let the window map
  plugin->Callbacks().Clear();
  Click(62, 24); // the type label: "old one" steps on to "stereo a"
  ASSERT_TRUE(IdleUntil(*plugin, [&] { return plugin->Callbacks().Count(vst2::audioMasterAutomate) >= 1; }));
  EXPECT_EQ(plugin->ParameterDisplay(1), "stereo a");
  IdleFor(*plugin, 100ms);
  const gui::TBitmap32 screen = Screenshot(Children()[0]);

  // The same state on the headless backend of a second instance: the window
  // shows exactly its render, whose labels the headless tests read.
  auto headless = host::TPlugin::Load(kPluginPath);
  headless->Open();
  headless->SetProgram(5);
  ASSERT_TRUE(headless->SelectHeadless());
  ASSERT_TRUE(headless->OpenEditor());
  headless->Click(62, 24);
  const std::optional<host::TEditorImage> image = headless->RenderEditor();
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(screen.Width(), image->width);
  ASSERT_EQ(screen.Height(), image->height);
  EXPECT_EQ(x11test::CountRgbDifferences(x11test::PixelsOf(screen), image->pixels), 0);

  plugin->CloseEditor();
  EXPECT_TRUE(Children().empty());
}

// Presses at the fields' corners, centres and step marks, with the X server's
// buttons 1 (left), 2 (middle) and 3 (right), reach the plug-in as steps of
// its type and coefficient count; presses just outside the fields do nothing.
TEST_F(SpinEditorX11, PressesAnywhereOnTheFieldsStepTypeAndColour) {
  namespace layout = resources::spin_layout;
  auto plugin = host::TPlugin::Load(kPluginPath);
  plugin->Open(); // program 0: "mono" (type 5), 8 coefficients ("medium")
  ASSERT_TRUE(plugin->OpenEditor(ParentHandle()));
  IdleFor(*plugin, 50ms);
  plugin->Callbacks().Clear();

  const layout::TPictureRect type = layout::kTypeField, colour = layout::kColourField;
  const auto middleOf = [](const layout::TPictureRect &r) { return (r.Left + r.Right()) / 2; };
  const int typeY = (type.Top + type.Bottom()) / 2, colourY = (colour.Top + colour.Bottom()) / 2;
  struct TCase {
    const char *where;
    int x, y, button;
    int parameter;       // -1: the press must do nothing
    const char *display; // the parameter's display afterwards
  };
  const TCase cases[] = {
      {"type field centre", middleOf(type), typeY, 1, 1, "mono l"},
      {"type field bottom left corner", type.Left, type.Bottom(), 3, 1, "mono"},
      {"type back mark", middleOf(layout::StepBackMark(type)), typeY, 1, 1, "stereo d"},
      {"type top right corner (forward mark)", type.Right(), type.Top, 3, 1, "mono"},
      {"colour field centre", middleOf(colour), colourY, 2, 0, "8"},
      {"colour back mark", middleOf(layout::StepBackMark(colour)), colourY, 1, 0, "4"},
      {"colour top left corner", colour.Left, colour.Top, 1, 0, "8"},
      {"colour bottom right corner (forward mark)", colour.Right(), colour.Bottom(), 3, 0, "16"},
      {"left of the type field", type.Left - 1, typeY, 1, -1, nullptr},
      {"right of the colour field", colour.Right() + 1, colourY, 3, -1, nullptr},
      {"between the fields", middleOf(type), (type.Bottom() + colour.Top) / 2, 1, -1, nullptr},
      {"below the colour field", middleOf(colour), colour.Bottom() + 1, 1, -1, nullptr},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.where) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    const std::size_t before = plugin->Callbacks().Count(vst2::audioMasterAutomate);
    Click(c.x, c.y, c.button);
    if (c.parameter < 0) {
      IdleFor(*plugin, 100ms);
      EXPECT_EQ(plugin->Callbacks().Count(vst2::audioMasterAutomate), before);
      continue;
    }
    ASSERT_TRUE(IdleUntil(*plugin, [&] { return plugin->Callbacks().Count(vst2::audioMasterAutomate) > before; }));
    const std::vector<host::TCallbackRecord> notices = plugin->Callbacks().Records(vst2::audioMasterAutomate);
    EXPECT_EQ(notices.back().index, c.parameter);
    EXPECT_EQ(plugin->ParameterDisplay(c.parameter), c.display);
  }
  EXPECT_EQ(plugin->ParameterDisplay(1), "mono");
  EXPECT_EQ(plugin->ParameterDisplay(0), "16");
  plugin->CloseEditor();
}

} // namespace

} // namespace nimbrel::test
