// The spin editor through the plug-in's entry point: what it shows when it
// opens, the presses on its labels, fields and printed areas, the dial's drag
// and echo, and the Hz text (module writes from other threads:
// test_spin_editor_threads.cpp; the reference picture:
// test_spin_editor_pictures.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "FakeBrowser.h"
#include "SpinEditorFixture.h"

namespace nimbrel::test {

using namespace spin_editor_test;

namespace {

// --- Opening -------------------------------------------------------------------

struct TOpeningCase {
  int program;
  const char *type;
  int typeTag; // the type label's index
  const char *colour;
  int colourTag; // the colour label's index (0: none)
  float dial;
  const char *hz;
};

class OpeningState : public SpinEditor, public ::testing::WithParamInterface<TOpeningCase> {};

// Whatever program is current, the editor opens on the module's state, and
// opening sends nothing to the host and changes no parameter. The labels'
// indices are the module's too: a left press steps on from them.
TEST_P(OpeningState, ShowsTheModulesValuesWithoutSendingAnything) {
  const TOpeningCase &c = GetParam();
  plugin->SetProgram(c.program);
  std::vector<float> before;
  for (int i = 0; i < 4; ++i)
    before.push_back(plugin->Parameter(i));
  ClearNotices();
  OpenEditor();
  plugin->EditorIdle();
  EXPECT_TRUE(Shows(TSpinShown::kType, c.type));
  EXPECT_TRUE(Shows(TSpinShown::kColour, c.colour));
  EXPECT_TRUE(ShowsDial(c.dial));
  EXPECT_TRUE(Shows(TSpinShown::kHz, c.hz));
  EXPECT_TRUE(Notices().empty());
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(plugin->Parameter(i), before[static_cast<std::size_t>(i)]) << "parameter " << i;

  Press(kTypeX, kTypeY);
  Press(kColourX, kColourY);
  const int nextType = c.typeTag % 10 + 1;
  const int nextCount = kColourCounts[static_cast<std::size_t>(c.colourTag % 5)];
  EXPECT_EQ(Notices(),
            (std::vector<TNotice>{{kProcessType, HostValue(kProcessType, static_cast<float>(nextType))},
                                  {kCoefficients, HostValue(kCoefficients, static_cast<float>(nextCount))}}));
}

INSTANTIATE_TEST_SUITE_P(Programs, OpeningState,
                         ::testing::Values(TOpeningCase{0, "mono", 5, "medium", 3, 50, "0.35 Hz"},
                                           TOpeningCase{1, "stereo c", 3, "smooth", 5, 50, "0.35 Hz"},
                                           // 7 coefficients have no colour index: the count's name, index 0.
                                           TOpeningCase{2, "stereo b", 2, "untitled", 0, 130, "0.93 Hz"},
                                           TOpeningCase{4, "special", 9, "soft", 4, 100, "0.71 Hz"},
                                           TOpeningCase{5, "old one", 10, "medium", 3, 170, "1.23 Hz"}));

// A stored type the module rejects leaves the design caption and no index:
// a press steps from nothing, so a right press wraps to 10, never to type -1.
TEST_F(SpinEditor, AStoredTypeOutsideTheListKeepsTheDesignCaptionAndPressesStepFromNoIndex) {
  struct TCase {
    plugin::THeadlessMouseButton button;
    int sent;
    const char *caption;
  };
  for (const TCase c : {TCase{plugin::kButtonRight, 10, "old one"}, TCase{plugin::kButtonLeft, 1, "stereo a"}}) {
    SCOPED_TRACE(c.caption);
    plugin->CloseEditor();
    SetByText(kProcessType, "0"); // stored, rejected by the module
    OpenEditor();
    EXPECT_TRUE(Shows(TSpinShown::kType, "type"));
    ClearNotices();
    Press(kTypeX, kTypeY, c.button);
    EXPECT_EQ(Notices(), (std::vector<TNotice>{{kProcessType, HostValue(kProcessType, static_cast<float>(c.sent))}}));
    EXPECT_TRUE(Shows(TSpinShown::kType, c.caption));
    EXPECT_EQ(plugin->ParameterDisplay(kProcessType), c.caption);
  }
}

// --- Type label ----------------------------------------------------------------

struct TTypePress {
  const char *start; // process type set by the host, as text
  plugin::THeadlessMouseButton button;
  int sent;
  const char *caption;
};

class TypeLabel : public SpinEditor, public ::testing::WithParamInterface<TTypePress> {};

TEST_P(TypeLabel, PressStepsSendsAndShowsTheType) {
  const TTypePress &c = GetParam();
  OpenEditor();
  SetByText(kProcessType, c.start); // the module writes the label
  ClearNotices();
  Press(kTypeX, kTypeY, c.button);
  EXPECT_EQ(Notices(), (std::vector<TNotice>{{kProcessType, HostValue(kProcessType, static_cast<float>(c.sent))}}));
  EXPECT_TRUE(Shows(TSpinShown::kType, c.caption));
  EXPECT_EQ(plugin->ParameterDisplay(kProcessType), c.caption);
}

INSTANTIATE_TEST_SUITE_P(Presses, TypeLabel,
                         ::testing::Values(TTypePress{"1", plugin::kButtonRight, 10, "old one"},
                                           TTypePress{"10", plugin::kButtonLeft, 1, "stereo a"},
                                           TTypePress{"4", plugin::kButtonLeft, 5, "mono"},
                                           TTypePress{"7", plugin::kButtonRight, 6, "mono l"},
                                           // Middle: the same type is sent again.
                                           TTypePress{"8", plugin::kButtonMiddle, 8, "m+s"}));

// --- Colour label --------------------------------------------------------------

struct TColourPress {
  const char *start; // coefficient count set before the editor opens
  plugin::THeadlessMouseButton button;
  int sentCount; // 0: nothing sent
  int tag;       // the index afterwards: a left press then sends the next count
  const char *caption;
};

class ColourLabel : public SpinEditor, public ::testing::WithParamInterface<TColourPress> {};

TEST_P(ColourLabel, PressStepsTheIndexAndShowsTheModulesCount) {
  const TColourPress &c = GetParam();
  SetByText(kCoefficients, c.start);
  OpenEditor();
  ClearNotices();
  Press(kColourX, kColourY, c.button);
  std::vector<TNotice> expected;
  if (c.sentCount != 0)
    expected.push_back({kCoefficients, HostValue(kCoefficients, static_cast<float>(c.sentCount))});
  EXPECT_EQ(Notices(), expected);
  EXPECT_TRUE(Shows(TSpinShown::kColour, c.caption));
  ClearNotices();
  Press(kColourX, kColourY);
  const int next = kColourCounts[static_cast<std::size_t>(c.tag % 5)];
  EXPECT_EQ(Notices(), (std::vector<TNotice>{{kCoefficients, HostValue(kCoefficients, static_cast<float>(next))}}));
}

INSTANTIATE_TEST_SUITE_P(Presses, ColourLabel,
                         ::testing::Values(TColourPress{"32", plugin::kButtonLeft, 1, 1, "rough"},
                                           TColourPress{"1", plugin::kButtonRight, 32, 5, "smooth"},
                                           TColourPress{"8", plugin::kButtonLeft, 16, 4, "soft"},
                                           TColourPress{"4", plugin::kButtonRight, 1, 1, "rough"},
                                           // No index for 7: left starts at 1, right at 5.
                                           TColourPress{"7", plugin::kButtonLeft, 1, 1, "rough"},
                                           TColourPress{"7", plugin::kButtonRight, 32, 5, "smooth"},
                                           // Middle with no index sends nothing; the caption
                                           // still reads the module's count.
                                           TColourPress{"20", plugin::kButtonMiddle, 0, 0, "untitled"}));

TEST_F(SpinEditor, ColourIndexIsTheEditorsOwnNotTheHostsCount) {
  SetByText(kCoefficients, "4"); // index 2
  OpenEditor();
  SetByText(kCoefficients, "16"); // the host moves on; the index stays 2
  EXPECT_TRUE(Shows(TSpinShown::kColour, "soft"));
  ClearNotices();
  Press(kColourX, kColourY); // from index 2 to 3
  EXPECT_EQ(Notices(), (std::vector<TNotice>{{kCoefficients, HostValue(kCoefficients, 8.0f)}}));
  EXPECT_TRUE(Shows(TSpinShown::kColour, "medium"));
}

// --- Fields ----------------------------------------------------------------------

namespace layout = resources::spin_layout;

// What a press on a field does, as a press on its label would.
enum class TStep { kNothing, kBack, kForward, kResend };

struct TFieldPress {
  const char *where;
  int x, y;
  plugin::THeadlessMouseButton button;
  TStep step;
};

// Presses at a field's corners and centre, on its step marks (centres and
// corners) and its divider, and just outside it on every side.
std::vector<TFieldPress> PressesOn(const layout::TPictureRect &f) {
  const layout::TPictureRect back = layout::StepBackMark(f), forward = layout::StepForwardMark(f);
  const int cx = (f.Left + f.Right()) / 2, cy = (f.Top + f.Bottom()) / 2;
  const int backX = (back.Left + back.Right()) / 2, forwardX = (forward.Left + forward.Right()) / 2;
  return {
      {"top left corner", f.Left, f.Top, plugin::kButtonLeft, TStep::kForward},
      {"bottom left corner", f.Left, f.Bottom(), plugin::kButtonRight, TStep::kBack},
      {"centre, left", cx, cy, plugin::kButtonLeft, TStep::kForward},
      {"centre, right", cx, cy, plugin::kButtonRight, TStep::kBack},
      {"centre, middle", cx, cy, plugin::kButtonMiddle, TStep::kResend},
      {"divider before the marks", back.Left - 1, cy, plugin::kButtonRight, TStep::kBack},
      {"back mark centre, left", backX, cy, plugin::kButtonLeft, TStep::kBack},
      {"back mark top left", back.Left, f.Top, plugin::kButtonMiddle, TStep::kBack},
      {"back mark bottom right", back.Right(), f.Bottom(), plugin::kButtonLeft, TStep::kBack},
      {"forward mark centre, right", forwardX, cy, plugin::kButtonRight, TStep::kForward},
      {"forward mark bottom left", forward.Left, f.Bottom(), plugin::kButtonLeft, TStep::kForward},
      {"top right corner", f.Right(), f.Top, plugin::kButtonRight, TStep::kForward},
      {"bottom right corner", f.Right(), f.Bottom(), plugin::kButtonMiddle, TStep::kForward},
      {"left of the field", f.Left - 1, cy, plugin::kButtonLeft, TStep::kNothing},
      {"right of the field", f.Right() + 1, cy, plugin::kButtonLeft, TStep::kNothing},
      {"above the field", cx, f.Top - 1, plugin::kButtonLeft, TStep::kNothing},
      {"below the field", cx, f.Bottom() + 1, plugin::kButtonRight, TStep::kNothing},
      {"beyond the top left corner", f.Left - 1, f.Top - 1, plugin::kButtonLeft, TStep::kNothing},
      {"beyond the bottom right corner", f.Right() + 1, f.Bottom() + 1, plugin::kButtonLeft, TStep::kNothing},
  };
}

// Each press from the same start: type 4 ("stereo d"), 8 coefficients
// ("medium", colour index 3), in a freshly opened editor.
class Fields : public SpinEditor {
protected:
  void Restart() {
    plugin->CloseEditor();
    SetByText(kProcessType, "4");
    SetByText(kCoefficients, "8");
    OpenEditor();
    ClearNotices();
  }
};

// What a field's parameter, its display and its label show after a press.
struct TFieldResult {
  int value;
  const char *display;
  const char *caption;
};

struct TFieldCase {
  const char *name;
  layout::TPictureRect field;
  int parameter;
  TSpinShown label;
  int other;                // the other field's parameter, which must not move
  const char *otherDisplay; // and its display
  TFieldResult back, stay, forward;
};

const TFieldCase kFieldCases[] = {
    {"type field",
     layout::kTypeField,
     kProcessType,
     TSpinShown::kType,
     kCoefficients,
     "8",
     {3, "stereo c", "stereo c"},
     {4, "stereo d", "stereo d"},
     {5, "mono", "mono"}},
    {"colour field",
     layout::kColourField,
     kCoefficients,
     TSpinShown::kColour,
     kProcessType,
     "stereo d",
     {4, "4", "firm"},
     {8, "8", "medium"},
     {16, "16", "soft"}},
};

TEST_F(Fields, EachFieldStepsWhereverItIsPrinted) {
  for (const TFieldCase &f : kFieldCases) {
    for (const TFieldPress &p : PressesOn(f.field)) {
      SCOPED_TRACE(std::string(f.name) + ", " + p.where + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
      Restart();
      Press(p.x, p.y, p.button);
      const TFieldResult &r = p.step == TStep::kBack ? f.back : p.step == TStep::kForward ? f.forward : f.stay;
      if (p.step == TStep::kNothing) {
        EXPECT_TRUE(Notices().empty());
      } else {
        EXPECT_EQ(Notices(),
                  (std::vector<TNotice>{{f.parameter, HostValue(f.parameter, static_cast<float>(r.value))}}));
      }
      EXPECT_EQ(plugin->ParameterDisplay(f.parameter), r.display);
      EXPECT_TRUE(Shows(f.label, r.caption));
      EXPECT_EQ(plugin->ParameterDisplay(f.other), f.otherDisplay) << "the other field moved";
    }
  }
}

// Between and around the fields, the panel they are printed on takes no press,
// and the labels' indices stay: a left press on each then steps on from 4 and 3.
TEST_F(Fields, ThePanelAroundTheFieldsTakesNoPress) {
  Restart();
  const int between = (layout::kTypeField.Bottom() + layout::kColourField.Top) / 2;
  for (const auto &[x, y] : {std::pair{126, between},
                             {layout::kColourField.Left - 5, 64},
                             {190, between},
                             {200, 26},
                             {20, 50},
                             {126, 80}}) {
    for (plugin::THeadlessMouseButton button : {plugin::kButtonLeft, plugin::kButtonRight}) {
      Press(x, y, button);
      EXPECT_TRUE(Notices().empty()) << "press at " << x << "," << y;
    }
  }
  Press(kTypeX, kTypeY);
  Press(kColourX, kColourY);
  EXPECT_EQ(Notices(), (std::vector<TNotice>{{kProcessType, HostValue(kProcessType, 5.0f)},
                                             {kCoefficients, HostValue(kCoefficients, 16.0f)}}));
}

// --- Printed areas -------------------------------------------------------------

class PrintedAreas : public SpinEditor {
protected:
  void SetUp() override {
    SpinEditor::SetUp();
    OpenEditor();
  }
  TFakeBrowser browser;
};

TEST_F(PrintedAreas, TheWebAddressOpensTheVendorsPageWithinItsExactBounds) {
  struct TCase {
    int x, y;
    plugin::THeadlessMouseButton button;
    bool opens;
  };
  const TCase cases[] = {
      {345, 9, plugin::kButtonLeft, true},    {440, 9, plugin::kButtonLeft, true},
      {440, 20, plugin::kButtonLeft, true},   {345, 18, plugin::kButtonRight, true},
      {400, 15, plugin::kButtonMiddle, true}, {344, 9, plugin::kButtonLeft, false},
      {441, 15, plugin::kButtonLeft, false},  {400, 8, plugin::kButtonLeft, false},
      {400, 21, plugin::kButtonLeft, false},
  };
  std::size_t expected = 0;
  for (const TCase &c : cases) {
    Press(c.x, c.y, c.button);
    expected += c.opens ? 1 : 0;
    const std::vector<std::string> opened = browser.Opened();
    ASSERT_EQ(opened.size(), expected) << "press at " << c.x << "," << c.y;
    if (c.opens) {
      EXPECT_EQ(opened.back(), "https://www.nimbrelaudio.com/");
    }
  }
  EXPECT_TRUE(Notices().empty());
}

TEST_F(PrintedAreas, TheTypeCaptionPicksARandomTypeNeverTheCurrentOneNorOldOne) {
  SetByText(kProcessType, "3");
  ClearNotices();
  std::set<int> seen;
  int previous = 3;
  for (int i = 0; i < 300; ++i) {
    const int x = 26 + i % 23, y = 23 + (i / 23) % 11; // every point of 26..48 x 23..33
    Press(x, y, i % 2 ? plugin::kButtonRight : plugin::kButtonLeft);
    const std::vector<TNotice> notices = Notices();
    ASSERT_EQ(notices.size(), 1u) << "press " << i << " at " << x << "," << y;
    ASSERT_EQ(notices[0].index, kProcessType);
    const int type = static_cast<int>(std::lround(notices[0].value * 9.0f)) + 1;
    EXPECT_GE(type, 1);
    EXPECT_LE(type, 9);
    EXPECT_NE(type, previous);
    EXPECT_TRUE(Shows(TSpinShown::kType, plugin->ParameterDisplay(kProcessType)));
    seen.insert(type);
    previous = type;
    ClearNotices();
  }
  EXPECT_EQ(seen.size(), 9u);
  for (const auto &[x, y] : {std::pair{25, 28}, {49, 28}, {30, 22}, {30, 34}}) {
    Press(x, y);
    EXPECT_TRUE(Notices().empty()) << "press at " << x << "," << y;
  }
  EXPECT_TRUE(browser.Opened().empty());
}

// --- Dial ------------------------------------------------------------------------

// The dial lies at 223,19, 127 x 127; its centre is at form 286,82.
TEST_F(SpinEditor, DragToAFractionalPositionStoresItAndEchoesTheRoundedOne) {
  OpenEditor();
  ASSERT_TRUE(ShowsDial(50.0f)); // program 0: speed 0.5
  ClearNotices();
  ASSERT_TRUE(plugin->Mouse(plugin::kMouseDown, plugin::kButtonLeft, 286, 40));
  EXPECT_TRUE(Notices().empty()) << "a press alone changes nothing";
  ASSERT_TRUE(plugin->Mouse(plugin::kMouseMove, plugin::kButtonNone, 310, 45)); // up and to the right
  ASSERT_TRUE(plugin->Mouse(plugin::kMouseUp, plugin::kButtonLeft, 310, 45));

  // The rounded value is heard first (the echo), the fractional one last.
  const std::vector<TNotice> notices = Notices();
  ASSERT_EQ(notices.size(), 2u);
  const float resting = std::nearbyint(notices[0].value * 1300.0f); // the dial position echoed
  EXPECT_EQ(notices[0], (TNotice{kLfoSpeed, HostValue(kLfoSpeed, static_cast<float>(0.01L * resting))}))
      << "the echo is a whole dial position";
  EXPECT_GT(resting, 650.0f); // right of straight up
  EXPECT_LT(resting, 1000.0f);
  EXPECT_TRUE(ShowsDial(resting)) << "the dial rests where the echo says";
  EXPECT_EQ(notices[1], (TNotice{kLfoSpeed, plugin->Parameter(kLfoSpeed)}));
  EXPECT_NE(notices[0].value, notices[1].value);

  const float stored = plugin->Parameter(kLfoSpeed) * 13.0f; // parameter units (approximately)
  EXPECT_GT(std::fabs(stored * 100.0f - resting), 0.001f) << "the stored speed keeps its fraction";
  EXPECT_LT(std::fabs(stored * 100.0f - resting), 0.5001f);

  // The host's display shows the fractional speed; the Hz label follows it.
  const float x = std::stof(plugin->ParameterDisplay(kLfoSpeed));
  EXPECT_NEAR(x * 100.0f, stored * 100.0f, 0.01f);
  char expectedHz[32];
  std::snprintf(expectedHz, sizeof expectedHz, "%.2f Hz", (std::exp(0.053319013 * x) - 1.0) * 13.0);
  EXPECT_TRUE(Shows(TSpinShown::kHz, expectedHz));
}

TEST_F(SpinEditor, HostSpeedOnTheEditorsThreadMovesTheDialAndReportsTheRoundedSpeed) {
  OpenEditor();
  ClearNotices();
  SetByText(kLfoSpeed, "1.125"); // 112.5: the dial goes to the even 112
  EXPECT_TRUE(ShowsDial(112.0f));
  const std::vector<TNotice> notices = Notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], (TNotice{kLfoSpeed, HostValue(kLfoSpeed, static_cast<float>(0.01L * 112))}));
  EXPECT_EQ(notices[1].value, HostValue(kLfoSpeed, 1.125f));
  EXPECT_EQ(plugin->ParameterDisplay(kLfoSpeed), "1.125"); // the echo stored nothing
}

struct THzCase {
  const char *speed;
  const char *text;
};

class HzLabel : public SpinEditor, public ::testing::WithParamInterface<THzCase> {};

TEST_P(HzLabel, ShowsTheFrequencyWithTwoDecimals) {
  OpenEditor();
  SetByText(kLfoSpeed, GetParam().speed);
  EXPECT_TRUE(Shows(TSpinShown::kHz, GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Speeds, HzLabel,
                         ::testing::Values(THzCase{"0", "0.00 Hz"}, THzCase{"1", "0.71 Hz"}, THzCase{"10", "9.16 Hz"},
                                           // Above 10 Hz three significant digits leave one decimal.
                                           THzCase{"11", "10.40 Hz"}, THzCase{"12.5", "12.30 Hz"},
                                           THzCase{"13", "13.00 Hz"}));

} // namespace

} // namespace nimbrel::test
