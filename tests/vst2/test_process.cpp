// The audio entries: the sheet's routine runs through the record, bad blocks
// do nothing, and control requests from other threads are safe.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "TestModule.h"

using namespace vst2test;

namespace {

constexpr int kFrames = 64;

struct TBlock {
  std::array<std::vector<float>, 2> in{std::vector<float>(kFrames), std::vector<float>(kFrames)};
  std::array<std::vector<float>, 2> out{std::vector<float>(kFrames, -1.0f), std::vector<float>(kFrames, -1.0f)};
  float *ins[2] = {in[0].data(), in[1].data()};
  float *outs[2] = {out[0].data(), out[1].data()};
  TBlock() {
    for (int i = 0; i < kFrames; ++i) {
      in[0][i] = 0.25f * static_cast<float>(i);
      in[1][i] = -0.5f * static_cast<float>(i);
    }
  }
  bool OutputsUntouched() const {
    for (const auto &ch : out)
      for (float v : ch)
        if (v != -1.0f)
          return false;
    return true;
  }
};

class Process : public TModuleTest {
protected:
  void SetUp() override {
    TModuleTest::SetUp();
    Open();
  }
};

TEST_F(Process, BothEntriesRunTheInstalledRoutine) {
  for (auto entry : {effect->processReplacing, effect->process}) {
    TBlock b;
    entry(effect, b.ins, b.outs, kFrames);
    EXPECT_EQ(b.out[0], b.in[0]);
    EXPECT_EQ(b.out[1], b.in[1]);
  }
}

TEST_F(Process, BadBlocksDoNothing) {
  TBlock b;
  for (int frames : {0, -1, -100000})
    effect->processReplacing(effect, b.ins, b.outs, frames);
  effect->processReplacing(effect, nullptr, b.outs, kFrames);
  effect->processReplacing(effect, b.ins, nullptr, kFrames);
  effect->process(effect, nullptr, nullptr, kFrames);
  float *halfIns[2] = {b.ins[0], nullptr};
  float *halfOuts[2] = {b.outs[0], nullptr};
  effect->processReplacing(effect, halfIns, b.outs, kFrames);
  effect->processReplacing(effect, b.ins, halfOuts, kFrames);
  EXPECT_TRUE(b.OutputsUntouched());
}

TEST_F(Process, NoRoutineGivesSilenceFromTheReplacingEntry) {
  Close();
  Options().noRoutine = true;
  Open();
  TBlock b;
  effect->process(effect, b.ins, b.outs, kFrames);
  EXPECT_TRUE(b.OutputsUntouched()); // accumulating: adds nothing
  effect->processReplacing(effect, b.ins, b.outs, kFrames);
  EXPECT_EQ(b.out[0], std::vector<float>(kFrames, 0.0f));
  EXPECT_EQ(b.out[1], std::vector<float>(kFrames, 0.0f));
}

// Blocks run unharmed while another thread drives the control side.
TEST_F(Process, ControlRequestsRaceWithAudio) {
  RecordHostCalls() = false;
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
  RecordHostCalls() = false;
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
