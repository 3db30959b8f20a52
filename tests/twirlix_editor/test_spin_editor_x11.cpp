// The spin editor on a real display: Twirlix.so loaded through its entry, its
// editor opened into a parent window on a private Xvfb server, a press on the
// type label made with synthetic pointer events, and a screenshot of the
// editor's window compared with the headless render of the same state; then
// presses all over the printed type and colour fields, as a musician makes them.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "host/HostLibrary.h"
#include "plugin/HeadlessEditor.h"
#include "resources/PictureScale.h"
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

// --- At the desktop's scale ------------------------------------------------------

// The server's resource database as a desktop sets it (the RESOURCE_MANAGER
// property of the root window), for the editors opened while this lives.
class TResourceDatabase {
public:
  TResourceDatabase(Display *dpy, const std::string &database) : dpy_(dpy) {
    XChangeProperty(dpy_, DefaultRootWindow(dpy_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(database.data()), static_cast<int>(database.size()));
    XSync(dpy_, False);
  }
  ~TResourceDatabase() {
    XDeleteProperty(dpy_, DefaultRootWindow(dpy_), XA_RESOURCE_MANAGER);
    XSync(dpy_, False);
  }
  TResourceDatabase(const TResourceDatabase &) = delete;
  TResourceDatabase &operator=(const TResourceDatabase &) = delete;

private:
  Display *dpy_;
};

// Sets an environment variable (null: removes it) for one scope.
class TVariable {
public:
  TVariable(const char *name, const char *value) : name_(name) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~TVariable() { ::unsetenv(name_); }
  TVariable(const TVariable &) = delete;
  TVariable &operator=(const TVariable &) = delete;

private:
  const char *name_;
};

class SpinEditorX11Scaled : public x11test::TX11EditorTest {
protected:
  SpinEditorX11Scaled() : TX11EditorTest(1000, 520) {}

  // The editor's window size once open in the parent.
  std::pair<int, int> OpenedSize(host::TPlugin &plugin) {
    if (!plugin.OpenEditor(ParentHandle()) || Children().size() != 1)
      return {0, 0};
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, Children()[0], &a);
    const std::optional<vst2::ERect> rect = plugin.EditorRect();
    EXPECT_TRUE(rect && rect->right == a.width && rect->bottom == a.height) << "the window and its rectangle";
    plugin.CloseEditor();
    return {a.width, a.height};
  }
};

// How many of the picture's aligned 2 x 2 blocks hold more than one colour:
// none in a picture enlarged by doubling its pixels.
double MixedBlocks(const gui::TBitmap32 &picture) {
  std::size_t mixed = 0, blocks = 0;
  for (int y = 0; y + 1 < picture.Height(); y += 2)
    for (int x = 0; x + 1 < picture.Width(); x += 2) {
      const auto at = [&](int dx, int dy) { return picture.Pixel(x + dx, y + dy) & 0xFFFFFFu; };
      const std::uint32_t c = at(0, 0);
      mixed += at(1, 0) != c || at(0, 1) != c || at(1, 1) != c ? 1 : 0;
      ++blocks;
    }
  return blocks ? static_cast<double>(mixed) / blocks : 0.0;
}

// With Xft.dpi: 192 the editor opens at twice its size, drawn at that size
// (the window shows the headless render at 2x, which is no enlarged 1x
// picture), and presses where the fields are drawn step them.
TEST_F(SpinEditorX11Scaled, AtXftDpi192TheEditorOpensSharpAtTwiceItsSizeAndReactsWhereItIsDrawn) {
  namespace layout = resources::spin_layout;
  const resources::TPictureScale twice = resources::kScale200;
  const TResourceDatabase database(dpy, "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n");
  auto plugin = host::TPlugin::Load(kPluginPath);
  plugin->Open();
  plugin->SetProgram(5); // "Old Spin"
  ASSERT_TRUE(plugin->OpenEditor(ParentHandle()));
  ASSERT_EQ(Children().size(), 1u);
  const std::optional<vst2::ERect> rect = plugin->EditorRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->right, 908);
  EXPECT_EQ(rect->bottom, 474);
  IdleFor(*plugin, 100ms);
  const gui::TBitmap32 screen = Screenshot(Children()[0]);
  ASSERT_EQ(screen.Width(), 908);
  ASSERT_EQ(screen.Height(), 474);
  EXPECT_GT(MixedBlocks(screen), 0.25) << "the window looks enlarged from a smaller picture";

  auto headless = host::TPlugin::Load(kPluginPath);
  headless->Open();
  headless->SetProgram(5);
  {
    const TVariable scale("NIMBREL_UI_SCALE", "2");
    ASSERT_TRUE(headless->SelectHeadless());
    ASSERT_TRUE(headless->OpenEditor());
  }
  const std::optional<host::TEditorImage> image = headless->RenderEditor();
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 908);
  EXPECT_EQ(x11test::CountRgbDifferences(x11test::PixelsOf(screen), image->pixels), 0);

  // "old one": the type field's centre steps on to "stereo a", the colour
  // field's back mark from 8 coefficients to 4.
  const auto centre = [](const resources::TPictureRect &r) {
    return std::pair{(r.Left + r.Right()) / 2, (r.Top + r.Bottom()) / 2};
  };
  const struct {
    resources::TPictureRect area;
    int parameter;
    const char *display;
  } presses[] = {{twice.Rect(layout::kTypeField), 1, "stereo a"},
                 {twice.Rect(layout::StepBackMark(layout::kColourField)), 0, "4"}};
  plugin->Callbacks().Clear();
  for (const auto &p : presses) {
    const std::size_t before = plugin->Callbacks().Count(vst2::audioMasterAutomate);
    const auto [x, y] = centre(p.area);
    Click(x, y);
    ASSERT_TRUE(IdleUntil(*plugin, [&] { return plugin->Callbacks().Count(vst2::audioMasterAutomate) > before; }));
    EXPECT_EQ(plugin->ParameterDisplay(p.parameter), p.display);
  }
  plugin->CloseEditor();
}

// Without Xft.dpi the editor takes GDK_SCALE; Xft.dpi wins over it; the
// user's NIMBREL_UI_SCALE wins over both; with none the editor is at 1x.
TEST_F(SpinEditorX11Scaled, TheDesktopsScaleComesFromXftDpiElseGdkScale) {
  auto plugin = host::TPlugin::Load(kPluginPath);
  plugin->Open();
  EXPECT_EQ(OpenedSize(*plugin), std::pair(454, 237));
  {
    const TVariable gdk("GDK_SCALE", "2");
    EXPECT_EQ(OpenedSize(*plugin), std::pair(908, 474));
    const TResourceDatabase database(dpy, "Xft.dpi:\t144\n");
    EXPECT_EQ(OpenedSize(*plugin), std::pair(681, 356));
    const TVariable user("NIMBREL_UI_SCALE", "1");
    EXPECT_EQ(OpenedSize(*plugin), std::pair(454, 237));
  }
  EXPECT_EQ(OpenedSize(*plugin), std::pair(454, 237));
}

} // namespace

} // namespace nimbrel::test
