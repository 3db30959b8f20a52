// The spin editor while the host writes the module from another thread (tests
// that start threads: run under ThreadSanitizer with the label threads).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SpinEditorFixture.h"

namespace nimbrel::test {

using namespace spin_editor_test;
using nimbrel::twirlix::kSpinLabelColour;
using nimbrel::twirlix::kSpinLabelHz;
using nimbrel::twirlix::kSpinLabelType;

namespace {

TEST_F(SpinEditor, ChangesFromAnotherThreadAreShownAtTheNextIdleWithoutEchoingBack) {
  OpenEditor();
  plugin->EditorIdle(); // the editor's thread is this one
  ClearNotices();
  std::thread automation([&] {
    plugin->SetParameter(kProcessType, HostValue(kProcessType, 10.0f));
    plugin->SetParameter(kCoefficients, HostValue(kCoefficients, 32.0f));
    plugin->SetParameter(kLfoSpeed, 0.5f); // 6.5: dial 650
  });
  automation.join();
  // Nothing was touched off the editor's thread.
  EXPECT_EQ(Caption(kSpinLabelType), "mono");
  EXPECT_EQ(Caption(kSpinLabelColour), "medium");
  EXPECT_EQ(Dial(), 50.0f);
  plugin->EditorIdle();
  EXPECT_EQ(Caption(kSpinLabelType), "old one");
  EXPECT_EQ(Tag(kSpinLabelType), 10);
  EXPECT_EQ(Caption(kSpinLabelColour), "smooth");
  EXPECT_EQ(Dial(), 650.0f);
  EXPECT_EQ(Caption(kSpinLabelHz), "5.38 Hz");
  // The host's own values are not sent back, and none was changed.
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(plugin->Parameter(kLfoSpeed), 0.5f);
}

TEST_F(SpinEditor, APressAfterAnOlderChangeFromAnotherThreadIsNotOverwritten) {
  OpenEditor();
  plugin->EditorIdle();
  std::thread automation([&] { plugin->SetParameter(kProcessType, HostValue(kProcessType, 3.0f)); });
  automation.join();
  Press(kTypeX, kTypeY); // the editor shows 5, steps to 6 and sends it
  plugin->EditorIdle();
  EXPECT_EQ(Caption(kSpinLabelType), "mono l");
  EXPECT_EQ(plugin->ParameterDisplay(kProcessType), "mono l");
}

TEST_F(SpinEditor, ManyChangesFromAnotherThreadWhileTheEditorIdles) {
  OpenEditor();
  plugin->EditorIdle();
  std::atomic<bool> done{false};
  std::thread automation([&] {
    for (int i = 0; i < 2000; ++i) {
      plugin->SetParameter(kProcessType, HostValue(kProcessType, static_cast<float>(1 + i % 10)));
      plugin->SetParameter(kLfoSpeed, static_cast<float>(i % 100) / 100.0f);
    }
    plugin->SetParameter(kProcessType, HostValue(kProcessType, 4.0f));
    plugin->SetParameter(kLfoSpeed, 1.0f);
    done = true;
  });
  while (!done) {
    plugin->EditorIdle();
    ASSERT_TRUE(plugin->RenderEditor().has_value());
  }
  automation.join();
  plugin->EditorIdle();
  EXPECT_EQ(Caption(kSpinLabelType), "stereo d");
  EXPECT_EQ(Dial(), 1300.0f);
  EXPECT_EQ(Caption(kSpinLabelHz), "13.00 Hz");
}

} // namespace

} // namespace nimbrel::test
