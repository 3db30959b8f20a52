// The spin editor while the host writes the module from another thread (tests
// that start threads: run under ThreadSanitizer with the label threads).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SpinEditorFixture.h"

namespace nimbrel::test {

using namespace spin_editor_test;

namespace {

// What the other thread changed is shown from the editor's next serving round
// on (every render is one, so the state before it is not seen here; that the
// labels were not written off the editor's thread shows in the next test).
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
  plugin->EditorIdle();
  EXPECT_TRUE(Shows(TSpinShown::kType, "old one"));
  EXPECT_TRUE(Shows(TSpinShown::kColour, "smooth"));
  EXPECT_TRUE(ShowsDial(650.0f));
  EXPECT_TRUE(Shows(TSpinShown::kHz, "5.38 Hz"));
  // The host's own values are not sent back, and none was changed.
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(plugin->Parameter(kLfoSpeed), 0.5f);
  // The type label took up the index too: a left press steps on from 10 to 1.
  Press(kTypeX, kTypeY);
  EXPECT_EQ(Notices(), (std::vector<TNotice>{{kProcessType, HostValue(kProcessType, 1.0f)}}));
}

// The label is not written off the editor's thread: a press before the next
// serving round steps from what the editor showed, and that press, the newer
// change, is not overwritten by the older one when the editor takes it up.
TEST_F(SpinEditor, APressAfterAnOlderChangeFromAnotherThreadIsNotOverwritten) {
  OpenEditor();
  plugin->EditorIdle();
  std::thread automation([&] { plugin->SetParameter(kProcessType, HostValue(kProcessType, 3.0f)); });
  automation.join();
  Press(kTypeX, kTypeY); // the editor shows 5, steps to 6 and sends it
  plugin->EditorIdle();
  EXPECT_TRUE(Shows(TSpinShown::kType, "mono l"));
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
  EXPECT_TRUE(Shows(TSpinShown::kType, "stereo d"));
  EXPECT_TRUE(ShowsDial(1300.0f));
  EXPECT_TRUE(Shows(TSpinShown::kHz, "13.00 Hz"));
}

} // namespace

} // namespace nimbrel::test
