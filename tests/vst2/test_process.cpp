// The audio entries: the sheet's routine runs through the record and bad
// blocks do nothing (control requests from other threads:
// test_process_threads.cpp).
#include <gtest/gtest.h>

#include "ProcessFixture.h"

namespace nimbrel::test {

using namespace vst2test;

namespace {

// A fresh block is used for each entry, so the accumulating entry is judged on its own output.
TEST_F(Process, BothEntriesRunTheInstalledRoutine) {
  for (auto entry : {effect->processReplacing, effect->process}) {
    TBlock b;
    entry(effect, b.ins, b.outs, kFrames);
    EXPECT_EQ(b.out[0], b.in[0]);
    EXPECT_EQ(b.out[1], b.in[1]);
  }
}

// Frame counts of zero or below, null channel arrays and a single null channel pointer must all
// leave every output sample as it was.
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
  // The option is read when the module is opened, so the module is closed and opened again.
  Close();
  Options().noRoutine = true;
  Open();
  TBlock b;
  effect->process(effect, b.ins, b.outs, kFrames);
  EXPECT_TRUE(b.OutputsUntouched()); // accumulating: adds nothing
  // With no routine installed, only the replacing entry writes, and what it writes is zeros.
  effect->processReplacing(effect, b.ins, b.outs, kFrames);
  EXPECT_EQ(b.out[0], std::vector<float>(kFrames, 0.0f));
  EXPECT_EQ(b.out[1], std::vector<float>(kFrames, 0.0f));
}

} // namespace

} // namespace nimbrel::test
