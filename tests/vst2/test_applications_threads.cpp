// Applications across threads: an audio thread (one that has processed) that
// finds another thread applying stores its change, leaves the work to that
// thread and returns; nothing is lost, the last value wins, one program's
// values never end mixed with another's, and no request waits on itself. A
// call that waited would hang here: each runs under a watchdog that turns a
// hang into a failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "TestModule.h"

namespace nimbrel::test {

using namespace vst2test;
using ::testing::ElementsAre;

namespace {

// One block on the calling thread, which makes it one of the module's audio
// threads.
void ProcessOneBlock(vst2::AEffect *effect) {
  float in[2][8] = {}, out[2][8] = {};
  float *ins[2] = {in[0], in[1]}, *outs[2] = {out[0], out[1]};
  effect->processReplacing(effect, ins, outs, 8);
}

// Runs `calls` on a thread of its own and says whether it returned within a
// few seconds. If not, `unblock` runs (the held handler is let go), so a call
// that waited for it comes back and the test fails instead of hanging; a call
// that still hangs then (waiting on itself) ends the program with a message.
bool ReturnsWhileHeld(
    const std::function<void()> &calls, const std::function<void()> &unblock = [] {}) {
  std::atomic<bool> done{false};
  std::thread caller([&] {
    calls();
    done = true;
  });
  const auto waitFor = [&](std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done.load();
  };
  const bool returned = waitFor(std::chrono::seconds(10));
  if (!returned) {
    unblock();
    if (!waitFor(std::chrono::seconds(10))) {
      std::fprintf(stderr, "a request waits on itself: it never returned\n");
      std::_Exit(1);
    }
  }
  caller.join();
  return returned;
}

class Applications : public TModuleTest {
protected:
  void OpenHolding(int parameter) {
    Options().holdChangeOf = parameter;
    Open();
    Gate().Arm();
    ClearLog();
    LogHostCalls() = false; // Log() is the handlers' alone while threads run
  }
};

TEST_F(Applications, ChangesMadeWhileAnotherThreadAppliesAreLeftToItAndTheLastValueWins) {
  OpenHolding(0);
  std::thread applier([&] { effect->setParameter(effect, 0, 1.0f); });
  Gate().AwaitEntered();
  EXPECT_TRUE(ReturnsWhileHeld(
      [&] {
        ProcessOneBlock(effect);
        effect->setParameter(effect, 1, 0.0f);
        effect->setParameter(effect, 1, 0.5f);
        Dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
      },
      [] { Gate().Release(); }))
      << "the audio thread's set-parameter and sample rate waited for another thread's application";
  EXPECT_EQ(Module().GetParameter(1), 16.5f) << "the value is stored at once";
  EXPECT_EQ(Module().SampleRate(), 48000.0f);
  EXPECT_THAT(Log(), ElementsAre("change 0 12")) << "nothing applied beside the held handler";
  Gate().Release();
  applier.join();
  // The applying thread ran what was left to it, each once, with the last value.
  EXPECT_THAT(Log(), ElementsAre("change 0 12", "change 1 16.5", "rate 48000 module 48000"));
}

TEST_F(Applications, AProgramSelectedWhileAnotherThreadAppliesIsAppliedWholeByIt) {
  OpenHolding(3);
  std::thread applier([&] { effect->setParameter(effect, 3, 1.0f); });
  Gate().AwaitEntered();
  EXPECT_TRUE(ReturnsWhileHeld(
      [&] {
        ProcessOneBlock(effect);
        Dispatch(effect, vst2::effSetProgram, 0, 2);
      },
      [] { Gate().Release(); }));
  EXPECT_EQ(Dispatch(effect, vst2::effGetProgram), 2);
  Gate().Release();
  applier.join();
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(log.begin() + 1, log.end()),
              ElementsAre("change 0 -6", "change 1 24", "change 2 13", "change 3 " + Fmt(0.2f)));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Module().GetParameter(i), Module().ProgramValue(2, i)) << i;
}

// A selection that begins while another thread is still applying an older
// one's values: the older stops before its next value, the newer is applied
// whole, and neither program's stored values change.
TEST_F(Applications, ANewerSelectionSupersedesOneStillApplying) {
  OpenHolding(1);
  float stored[3][4];
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 4; ++i)
      stored[p][i] = Module().ProgramValue(p, i);
  std::thread older([&] { Dispatch(effect, vst2::effSetProgram, 0, 1); });
  Gate().AwaitEntered(); // inside the handler of Beta's second value
  EXPECT_TRUE(ReturnsWhileHeld(
      [&] {
        ProcessOneBlock(effect);
        Dispatch(effect, vst2::effSetProgram, 0, 2);
      },
      [] { Gate().Release(); }));
  Gate().Release();
  older.join();
  EXPECT_THAT(Log(), ElementsAre("change 0 6", "change 1 16", "change 0 -6", "change 1 24", "change 2 13",
                                 "change 3 " + Fmt(0.2f)));
  EXPECT_EQ(Dispatch(effect, vst2::effGetProgram), 2);
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Module().ProgramValue(p, i), stored[p][i]) << p << "," << i;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Module().GetParameter(i), stored[2][i]) << i;
}

// A handler that sets a parameter (here the sample-rate handler) runs inside
// an application of its own thread: the set is applied after it, never
// waited for.
TEST_F(Applications, AHandlerThatSetsAParameterDoesNotWaitOnItself) {
  Options().setFromRateChange = true;
  Open();
  ClearLog();
  EXPECT_TRUE(ReturnsWhileHeld([&] { Dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f); }));
  EXPECT_THAT(Log(), ElementsAre("rate 48000 module 48000", "change 2 5", "host 0 2 " + Fmt(5.0f / 13.0f)))
      << "the handler's set is applied after it, and the host hears of it once this thread holds nothing";
}

// Many threads, many changes, two of them audio threads: the handlers never
// overlap, and nothing hangs.
TEST_F(Applications, HandlersNeverOverlapInAStormFromAudioAndControlThreads) {
  Options().probeOverlap = true;
  Open();
  LogHostCalls() = false;
  auto storm = [&](int seed) {
    for (int i = 0; i < 2000; ++i) {
      if (seed >= 2 && i % 16 == 0)
        ProcessOneBlock(effect);
      effect->setParameter(effect, (i + seed) % 4, static_cast<float>((i * 7 + seed) % 100) / 100.0f);
    }
  };
  std::thread a(storm, 0), b(storm, 1), c(storm, 2), d(storm, 3);
  a.join();
  b.join();
  c.join();
  d.join();
  EXPECT_EQ(Overlaps().load(), 0);
}

} // namespace

} // namespace nimbrel::test
