// The mode indicator follows Mode changes that the host's audio thread makes
// while the window thread ticks the open editor: at every tick it stands
// beside one of the two areas, undimmed, and once the automation stops the
// next tick puts it beside the last mode set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/quorlin_editor/MeterEditorFixture.h"

namespace nimbrel::test {

using namespace meted;

TEST(QuorlinLampThreads, TheIndicatorFollowsTheAudioThreadsAutomation) {
  for (const float last : {1.0f, 0.0f}) {
    TMeterSession s;
    const TPixels peak = TPictureOracle::Instance().Render({TLook::A, 0, 0, quorlin::kIndicatorTopPeak});
    const TPixels rms = TPictureOracle::Instance().Render({TLook::A, 0, 0, quorlin::kIndicatorTopRMS});
    std::atomic<bool> done{false};
    std::thread audio([&] {
      host::TChannelBuffers in(2, 64), out(2, 64); // silence: the needles stay at 0
      for (int i = 0; i < 400; ++i) {
        s.Plugin().SetParameter(0, i % 3 == 0 ? 1.0f : 0.0f);
        s.Plugin().ProcessReplacing(in, out, 64);
      }
      s.Plugin().SetParameter(0, last);
      done = true;
    });
    int ticks = 0, neither = 0;
    while (!done || ticks < 5) {
      s.Tick();
      const TPixels shown = s.Render();
      if (CountDifferences(shown, peak) != 0 && CountDifferences(shown, rms) != 0)
        ++neither;
      ++ticks;
    }
    audio.join();
    s.Tick();
    EXPECT_EQ(neither, 0) << "ticks that showed the indicator elsewhere";
    s.ExpectShows({TLook::A, 0, 0, last >= 0.5f ? quorlin::kIndicatorTopRMS : quorlin::kIndicatorTopPeak});
  }
}

} // namespace nimbrel::test
