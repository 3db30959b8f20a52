#pragma once
// The built Twirlix.so loaded through its entry point by the host library,
// with its editor open on the headless backend, and what the editor tests
// share: presses, the automation notices the host heard, and what the editor
// shows.
//
// What the editor shows is read from the plug-in's render (the headless
// protocol), never from inside it. TSpinPictureOracle is the editor's form
// made in this process, tied to no module, with its labels and dial set
// directly: a label shows a caption, or the dial a position, when its area of
// the plug-in's render equals that area of the oracle's render showing it.
// What a label's index holds (the editor's own step state) is seen in what
// the next press sends.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/FontRegistry.h"
#include "gui/FormEditorWindow.h"
#include "host/HostLibrary.h"
#include "platform/Resources.h"
#include "plugin/HeadlessEditor.h"
#include "resources/DisplayFont.h"
#include "resources/SpinLayout.h"
#include "twirlix/editor/FmTwirlix.h"

namespace nimbrel::test {

namespace spin_editor_test {

inline const std::string kPluginPath = std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so";

// Parameter indices and ranges of the spin plug-in.
enum : int { kCoefficients = 0, kProcessType = 1, kLfoSpeed = 2 };

// The coefficient counts of the colour label's indices 1..5.
inline constexpr std::array<int, 5> kColourCounts = {1, 4, 8, 16, 32};

// Where the controls lie on the form.
inline constexpr int kTypeX = 62, kTypeY = 24;     // inside LbType's text box
inline constexpr int kColourX = 79, kColourY = 62; // inside LbColour's text box

// What the editor shows, and the area of the form where each is read.
enum class TSpinShown { kType, kColour, kHz, kDial };

struct TArea {
  int left, top, width, height;
};

inline TArea AreaOf(TSpinShown what) {
  namespace layout = resources::spin_layout;
  const auto field = [](const layout::TPictureRect &r) { return TArea{r.Left, r.Top, r.Width, r.Height}; };
  switch (what) {
  case TSpinShown::kType:
    return field(layout::kTypeField);
  case TSpinShown::kColour:
    return field(layout::kColourField);
  case TSpinShown::kHz:
    return {351, 24, 103, 24}; // right of the dial, below the web address
  case TSpinShown::kDial:
    return {223, 19, 127, 127};
  }
  return {};
}

using TPixels = std::vector<std::uint32_t>;

inline TPixels Cut(const TPixels &image, int imageWidth, const TArea &a) {
  TPixels out;
  for (int y = a.top; y < a.top + a.height; ++y)
    for (int x = a.left; x < a.left + a.width; ++x)
      out.push_back(image[static_cast<std::size_t>(y) * imageWidth + x]);
  return out;
}

class TSpinPictureOracle {
public:
  static TSpinPictureOracle &Instance() {
    static TSpinPictureOracle oracle;
    return oracle;
  }

  // The label's area with the label showing `caption`.
  const TPixels &Caption(TSpinShown label, const std::string &caption) {
    auto [at, added] = areas_.try_emplace({label, caption});
    if (added) {
      Label(label).SetCaption(caption);
      at->second = Cut(Render(), twirlix::TFmTwirlix::kClientWidth, AreaOf(label));
    }
    return at->second;
  }

  // The dial's area with the dial at `position`.
  const TPixels &Dial(float position) {
    auto [at, added] = areas_.try_emplace({TSpinShown::kDial, std::to_string(position)});
    if (added) {
      form_->LFOSpeed.SetPosition(position); // tied to no module: nothing is sent
      at->second = Cut(Render(), twirlix::TFmTwirlix::kClientWidth, AreaOf(TSpinShown::kDial));
    }
    return at->second;
  }

private:
  TSpinPictureOracle()
      : fontRegistered_(RegisterDisplayFont()), window_(std::make_unique<twirlix::TFmTwirlix>()),
        form_(window_.FormAs<twirlix::TFmTwirlix>()) {
    EXPECT_TRUE(fontRegistered_);
    EXPECT_TRUE(window_.AttachToParent(nullptr, true));
  }

  // The display font as the plug-in registers it when it is loaded, before
  // any editor exists: by the bytes among the resources.
  static bool RegisterDisplayFont() {
    const auto font = platform::FindResource(resources::kDisplayFontResourceType, resources::kDisplayFontResourceId);
    return font && gui::TFontRegistry::Instance().Register("spin-oracle/display-font.ttf", *font);
  }

  gui::TLabel &Label(TSpinShown label) {
    return label == TSpinShown::kType     ? form_->LbType
           : label == TSpinShown::kColour ? form_->LbColour
                                          : form_->LbShowHz;
  }

  TPixels Render() {
    TPixels px(static_cast<std::size_t>(twirlix::TFmTwirlix::kClientWidth) * twirlix::TFmTwirlix::kClientHeight);
    plugin::THeadlessImage image{px.data(), twirlix::TFmTwirlix::kClientWidth, twirlix::TFmTwirlix::kClientHeight};
    EXPECT_EQ(window_.HeadlessRequest(plugin::kHeadlessRender, 0, &image), 1);
    return px;
  }

  bool fontRegistered_;
  gui::TFormEditorWindow window_;
  twirlix::TFmTwirlix *form_; // owned by window_
  std::map<std::pair<TSpinShown, std::string>, TPixels> areas_;
};

// The captions a label can show, to name what it shows when it is not what a
// test expects.
inline std::vector<std::string> KnownCaptions(TSpinShown label) {
  if (label == TSpinShown::kType)
    return {"type",   "stereo a", "stereo b", "stereo c", "stereo d", "mono",
            "mono l", "mono r",   "m+s",      "special",  "old one"};
  if (label == TSpinShown::kColour)
    return {"colour", "rough", "firm", "medium", "soft", "smooth", "untitled"};
  return {};
}

inline const char *NameOf(TSpinShown what) {
  switch (what) {
  case TSpinShown::kType:
    return "the type label";
  case TSpinShown::kColour:
    return "the colour label";
  case TSpinShown::kHz:
    return "the Hz label";
  case TSpinShown::kDial:
    return "the dial";
  }
  return "";
}

struct TNotice {
  int index;
  float value; // host scale
  friend bool operator==(const TNotice &, const TNotice &) = default;
};

inline std::ostream &operator<<(std::ostream &os, const TNotice &n) {
  return os << "{" << n.index << ", " << n.value << "}";
}

class SpinEditor : public ::testing::Test {
protected:
  void SetUp() override {
    plugin = host::TPlugin::Load(kPluginPath);
    plugin->Open();
  }

  void OpenEditor() {
    ASSERT_TRUE(plugin->SelectHeadless());
    ASSERT_TRUE(plugin->OpenEditor());
  }

  // Whether the label shows `caption` in the editor's render.
  ::testing::AssertionResult Shows(TSpinShown label, const std::string &caption) {
    const TPixels shown = Area(label);
    TSpinPictureOracle &oracle = TSpinPictureOracle::Instance();
    if (!shown.empty() && shown == oracle.Caption(label, caption))
      return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << NameOf(label) << " does not show \"" << caption << "\"";
    for (const std::string &known : KnownCaptions(label))
      if (shown == oracle.Caption(label, known))
        return failure << "; it shows \"" << known << "\"";
    return failure;
  }

  // Whether the dial shows `position` (the strip's frame of that position).
  ::testing::AssertionResult ShowsDial(float position) {
    if (Area(TSpinShown::kDial) == TSpinPictureOracle::Instance().Dial(position))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the dial does not show position " << position;
  }

  void Press(int x, int y, plugin::THeadlessMouseButton button = plugin::kButtonLeft) {
    ASSERT_TRUE(plugin->Mouse(plugin::kMouseDown, button, x, y));
    ASSERT_TRUE(plugin->Mouse(plugin::kMouseUp, button, x, y));
  }

  // Sets parameter `index` in its own units through the host's text request.
  void SetByText(int index, const std::string &text) { ASSERT_TRUE(plugin->SetParameterFromText(index, text)); }

  // The automation notices heard since the last ClearNotices.
  std::vector<TNotice> Notices() const {
    std::vector<TNotice> out;
    for (const host::TCallbackRecord &r : plugin->Callbacks().Records(vst2::audioMasterAutomate))
      out.push_back({r.index, r.opt});
    return out;
  }
  void ClearNotices() { plugin->Callbacks().Clear(); }

  std::unique_ptr<host::TPlugin> plugin;

private:
  // The area of `what` in the editor's render; empty without a render.
  TPixels Area(TSpinShown what) {
    const std::optional<host::TEditorImage> image = plugin->RenderEditor();
    if (!image || image->width != twirlix::TFmTwirlix::kClientWidth ||
        image->height != twirlix::TFmTwirlix::kClientHeight) {
      ADD_FAILURE() << "no render of the editor's size";
      return {};
    }
    return Cut(image->pixels, image->width, AreaOf(what));
  }
};

// Host scale of a value in parameter units, as the plug-in computes it.
inline float HostValue(int index, float value) {
  const long double min = index == kCoefficients ? 1 : index == kProcessType ? 1 : 0;
  const long double max = index == kCoefficients ? 32 : index == kProcessType ? 10 : 13;
  return static_cast<float>((value - min) / (max - min));
}

} // namespace spin_editor_test

} // namespace nimbrel::test
