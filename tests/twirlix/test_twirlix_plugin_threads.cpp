// Twirlix.so automated from two host threads while a third processes (a test
// that starts threads: run under ThreadSanitizer with the label threads).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "host/HostLibrary.h"
#include "tests/support/Signals.h"
#include "vst2/VstAbi.h"

namespace nimbrel::test {

namespace {

const std::string kPath = std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so";

std::unique_ptr<host::TPlugin> LoadTwirlix() { return host::TPlugin::Load(kPath); }

// One thread processes while two others automate all four parameters (values
// beyond 0..1 and NaN included) and switch programs.
TEST(TwirlixPlugin, StressAutomationWhileProcessing) {
  auto p = LoadTwirlix();
  std::atomic<bool> done{false};
  std::atomic<long> changes{0};
  auto automate = [&](unsigned seed) {
    TNoise pick(seed);
    vst2::AEffect *e = p->RawEffect();
    for (long i = 0; !done.load(std::memory_order_relaxed); ++i) {
      const int index = static_cast<int>(pick.Below(4));
      const float v = (i % 97 == 0) ? std::nanf("") : pick.Between(-0.2f, 1.2f);
      e->setParameter(e, index, v);
      if (i % 37 == 0)
        e->dispatcher(e, vst2::effSetProgram, 0, static_cast<vst2::VstIntPtr>(pick.Below(6)), nullptr, 0.0f);
      if (i % 211 == 0)
        e->dispatcher(e, vst2::effSetSampleRate, 0, 0, nullptr, (i % 2) ? 48000.0f : 44100.0f);
      changes.fetch_add(1, std::memory_order_relaxed);
      if (i % 8 == 0)
        std::this_thread::yield();
    }
  };
  std::thread one(automate, 1u), two(automate, 2u);
  const int block = 128;
  std::vector<float> inL = Noise(block, 51), inR = Noise(block, 52), outL(block), outR(block);
  vst2::AEffect *e = p->RawEffect();
  long nonFinite = 0;
  // Process at least 4000 blocks and until the automating threads have made
  // enough changes to overlap the blocks: with an audio side that never waits,
  // the blocks alone can finish before the other threads get going. The block
  // bound keeps a stuck automation thread a failure, not a hang.
  const long kEnoughChanges = 2000;
  for (long b = 0; b < 4000 || (changes.load() < kEnoughChanges && b < 4000000); ++b) {
    float *in[2] = {inL.data(), inR.data()};
    float *out[2] = {outL.data(), outR.data()};
    e->processReplacing(e, in, out, block);
    for (int i = 0; i < block; ++i)
      nonFinite += !std::isfinite(outL[i]) + !std::isfinite(outR[i]);
  }
  done = true;
  one.join();
  two.join();
  EXPECT_EQ(nonFinite, 0);
  EXPECT_GE(changes.load(), kEnoughChanges);
}

// A thread that has not processed is a control thread: its set waits for the
// applications of the threads that came before it, and no longer. So another
// thread that changes TBW at 32 coefficients back to back (a design each)
// cannot keep it out. Counted: the storm's changes that begin after the new
// thread's value is stored and before its set returns. In turn that is 2 at
// most, plus what the storm gets done while the new thread, preempted between
// its store and its place in line, does not run (a busy machine's time slice:
// tens of designs; ThreadSanitizer's interleaving, about 30); an unfair lock
// let the storm through for 1084-2284 (30-130 ms) in every run.
constexpr long kOvertakingBound = 200;

TEST(TwirlixPlugin, AThreadNewToTheModuleWaitsOnlyItsTurnBehindAStorm) {
  auto p = LoadTwirlix();
  vst2::AEffect *e = p->RawEffect();
  e->setParameter(e, 0, 1.0f); // 32 coefficients: each TBW change is a design
  std::atomic<bool> done{false}, freshReturned{true};
  std::atomic<float> before{0.0f};
  std::atomic<long> storm{0}, overtaking{0};
  std::thread stormer([&] {
    for (long i = 0; !done.load(); ++i) {
      // A change that begins after the new thread's value is stored, and
      // before its set has returned, overtakes it.
      if (!freshReturned.load() && e->getParameter(e, 2) != before.load())
        overtaking.fetch_add(1);
      e->setParameter(e, 3, (i % 2) ? 0.2f : 0.3f);
      storm.fetch_add(1);
    }
  });
  while (storm.load() < 10)
    std::this_thread::yield();
  long worst = 0;
  for (int trial = 1; trial <= 20; ++trial) {
    before = e->getParameter(e, 2);
    overtaking = 0;
    freshReturned = false;
    std::thread fresh([&] {
      e->setParameter(e, 2, 0.04f * static_cast<float>(trial));
      freshReturned = true;
    });
    fresh.join();
    worst = std::max(worst, overtaking.load());
  }
  done = true;
  stormer.join();
  EXPECT_LE(worst, kOvertakingBound) << "storm changes began after a set on a new thread and before it returned";
}

} // namespace

} // namespace nimbrel::test
