// The audio entries while other threads drive the control side (tests that
// start threads: run under ThreadSanitizer with the label threads).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ProcessFixture.h"

namespace nimbrel::test {

using namespace vst2test;

namespace {

// Blocks run unharmed while another thread drives the control side.
TEST_F(Process, ControlRequestsRaceWithAudio) {
  LogHostCalls() = false;
  std::atomic<bool> stop{false};
  std::atomic<int> badBlocks{0}, blocks{0};
  std::thread audio([&] {
    TBlock b;
    while (!stop.load()) {
      effect->processReplacing(effect, b.ins, b.outs, kFrames);
      if (b.out[0] != b.in[0] || b.out[1] != b.in[1])
        badBlocks.fetch_add(1);
      blocks.fetch_add(1);
    }
  });
  std::thread control([&] {
    for (int i = 0; i < 400; ++i) {
      effect->setParameter(effect, i % 4, static_cast<float>(i % 10) / 10.0f);
      char text[32];
      Dispatch(effect, vst2::effGetParamDisplay, i % 4, 0, text);
      Dispatch(effect, vst2::effSetProgram, 0, i % 3);
      Dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, i % 2 ? 44100.0f : 48000.0f);
    }
  });
  control.join();
  while (blocks.load() < 10)
    std::this_thread::yield();
  stop = true;
  audio.join();
  EXPECT_EQ(badBlocks.load(), 0);
  ClearLog();
}

// Two control threads: handlers never overlap.
TEST_F(Process, ControlRequestsFromTwoThreadsAreSerialised) {
  Close();
  Options().probeOverlap = true;
  Open();
  LogHostCalls() = false;
  auto work = [&](int offset) {
    for (int i = 0; i < 300; ++i) {
      effect->setParameter(effect, (i + offset) % 4, 0.5f);
      Module().SetParameterAutomated((i + offset + 1) % 4, 1.0f);
      Dispatch(effect, vst2::effSetProgram, 0, (i + offset) % 3);
    }
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(Overlaps().load(), 0);
}

} // namespace

} // namespace nimbrel::test
