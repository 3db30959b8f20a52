// process() as a real-time host needs it: while the thread calls process()
// (and only then) this program counts that thread's heap calls and its calls
// that can wait (tests/support/CountingAllocator.cpp, CountingWaits.cpp; the
// bundles bind to the program's definitions). With steady parameters, with
// blocks longer than the host announced, with every parameter changed at
// offsets inside blocks, with program changes and the bypass fading in and
// out, process() must call none of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/CountingAllocator.h"
#include "tests/support/CountingWaits.h"
#include "tests/support/Signals.h"
#include "tests/vst3/Vst3Host.h"

namespace nimbrel::test {

namespace {

using namespace vst3host;

struct TCounts {
  long allocations = 0, frees = 0;
  TWaitCounts waits;
  long Total() const { return allocations + frees + waits.Total(); }
  std::string Describe() const {
    return "allocations " + std::to_string(allocations) + ", frees " + std::to_string(frees) +
           ", waits: " + waits.Describe();
  }
};

template <class TBody> TCounts Counted(TBody body) {
  const long allocations = CountedAllocations(), frees = CountedFrees();
  const TWaitCounts waits = CountedWaits();
  CountAllocationsOnThisThread(true);
  CountWaitsOnThisThread(true);
  body();
  CountWaitsOnThisThread(false);
  CountAllocationsOnThisThread(false);
  TCounts c;
  c.allocations = CountedAllocations() - allocations;
  c.frees = CountedFrees() - frees;
  c.waits = CountedWaits() - waits;
  return c;
}

class Vst3ProcessRealtime : public testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    if (!CountingAvailable() || !CountingWaitsAvailable())
      GTEST_SKIP() << "a sanitizer's runtime owns malloc and the waiting calls: nothing to count";
    module_ = std::make_unique<TModule>(BundlePath(GetParam()));
    // The bundle's calls are counted: making an instance allocates.
    const TCounts made = Counted([&] { instance_ = std::make_unique<TInstance>(*module_); });
    ASSERT_GT(made.allocations, 0) << "the bundle's calls are not counted: " << made.Describe();
    instance_->Start(48000.0, kBlock);
    left_ = Noise(kLong, 1, 0.5f);
    right_ = Noise(kLong, 2, 0.5f);
    outLeft_.assign(kLong, 0.0f);
    outRight_.assign(kLong, 0.0f);
    Block(kBlock, nullptr); // a first block, as a host's
  }
  void TearDown() override {
    instance_.reset();
    module_.reset();
  }

  TCounts Block(int frames, IParameterChanges *changes) {
    return Counted(
        [&] { instance_->Process(left_.data(), right_.data(), outLeft_.data(), outRight_.data(), frames, changes); });
  }

  static constexpr int kBlock = 512, kLong = 3000;
  std::unique_ptr<TModule> module_;
  std::unique_ptr<TInstance> instance_;
  std::vector<float> left_, right_, outLeft_, outRight_;
};

TEST_P(Vst3ProcessRealtime, SteadyParametersNeitherAllocateNorWait) {
  long total = 0;
  std::string what;
  for (int frames : {1, 64, kBlock, 0, kLong, 256})
    for (int round = 0; round < 3; ++round) {
      const TCounts c = Block(frames, nullptr);
      total += c.Total();
      if (c.Total() != 0)
        what = std::to_string(frames) + " frames: " + c.Describe();
    }
  EXPECT_EQ(total, 0) << what;
}

// Every parameter through its range (each step of a stepped one), several
// per block at different offsets, the program change through every program
// and the bypass on and off, as automation does.
TEST_P(Vst3ProcessRealtime, ChangesAtOffsetsNeitherAllocateNorWait) {
  IEditController &c = *instance_->Controller();
  std::vector<std::unique_ptr<TParameterChanges>> blocks;
  for (int32 i = 0; i < c.getParameterCount(); ++i) {
    const ParameterInfo info = instance_->Info(i);
    const int steps = info.stepCount > 0 ? info.stepCount : 8;
    for (int s = 0; s <= steps; ++s) {
      auto changes = std::make_unique<TParameterChanges>();
      changes->Add(info.id, 0, static_cast<double>(s) / steps);
      if (s + 1 <= steps)
        changes->Add(info.id, 100 + s, static_cast<double>(s + 1) / steps);
      changes->Add(instance_->Info(0).id, 300, s % 4 == 0 ? 0.25 : 0.75);
      blocks.push_back(std::move(changes));
    }
  }
  long total = 0, counted = 0;
  std::string what;
  for (auto &changes : blocks) {
    const TCounts counts = Block(kBlock, changes.get());
    ++counted;
    total += counts.Total();
    if (counts.Total() != 0)
      what = "block " + std::to_string(counted) + ": " + counts.Describe();
  }
  ASSERT_GE(counted, 4);
  EXPECT_EQ(total, 0) << what;
}

INSTANTIATE_TEST_SUITE_P(Bundles, Vst3ProcessRealtime, testing::Values("Twirlix", "Quorlin"));

} // namespace

} // namespace nimbrel::test
