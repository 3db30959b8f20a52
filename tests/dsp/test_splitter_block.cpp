// The block routines against the per-sample routine: a splitter fed through
// ProcessBlock (or two through ProcessBlocks) must give the same output bits and
// be left in the same state, to the last bit, as a twin fed one ProcessSample
// call per sample, for every count, any block length and awkward samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SplitterTestSupport.h"
#include "core/FpuGuard.h"
#include "dsp/PhaseHalfPi.h"
#include "tests/support/CountingAllocator.h"

namespace nimbrel::test {

namespace {

using nimbrel::dsp::TPhaseHalfPi;
using nimbrel::test::Noise;

// Block lengths that cross the routines' inner chunk (128) and both parities,
// with 0 among them; used in turn, so that blocks start on both phases.
const int32_t kLengths[] = {1, 2, 3, 0, 5, 127, 128, 129, 64, 255, 256, 257, 7, 1000, 4};

// Noise with the awkward samples a host may feed (NaNs, infinities, subnormals,
// signed zeros, the largest floats...) at irregular distances and a run of
// exact zeros (where the offset dominates the sections' inputs).
std::vector<float> AwkwardSignal(std::size_t length, std::uint32_t seed) {
  std::vector<float> v = Noise(length, seed);
  TNoise pick(seed + 1);
  for (std::size_t i = 0; i < length; i += 1 + pick.Below(16))
    kAwkwardSamples[pick.Below(std::size(kAwkwardSamples))].Store(&v[i]);
  for (std::size_t i = length / 3; i < length / 3 + 40 && i < length; ++i)
    v[i] = 0.0f;
  return v;
}

std::vector<std::uint64_t> Bits(std::span<const double> v) {
  std::vector<std::uint64_t> out;
  for (double d : v)
    out.push_back(std::bit_cast<std::uint64_t>(d));
  return out;
}

// Everything observable about a splitter, as bit patterns.
struct TState {
  std::vector<std::uint64_t> x0, y0, x1, y1;
  std::uint64_t previousInput;
  int32_t phase;
  bool operator==(const TState &) const = default;
};
TState StateOf(const TPhaseHalfPi &s) {
  return {Bits(s.StageInputs(0)),
          Bits(s.StageOutputs(0)),
          Bits(s.StageInputs(1)),
          Bits(s.StageOutputs(1)),
          std::bit_cast<std::uint64_t>(s.PreviousInput()),
          s.Phase()};
}

bool SameBits(const std::vector<float> &a, const std::vector<float> &b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// One splitter driven by blocks and its twin driven sample by sample.
struct TTwins {
  TPhaseHalfPi block, sample;

  bool Design(int32_t count, double transition) {
    return block.SetCoefficientsByTransition(count, transition) &&
           sample.SetCoefficientsByTransition(count, transition);
  }
  // Runs `in` through both; false (with a message) at the first difference.
  ::testing::AssertionResult Run(const float *in, int32_t length, bool inPlace) {
    std::vector<float> wantFirst(length), wantSecond(length), gotFirst(length), gotSecond(length);
    for (int32_t k = 0; k < length; ++k)
      sample.ProcessSample(in[k], wantFirst[k], wantSecond[k]);
    if (inPlace) {
      std::copy_n(in, length, gotFirst.data());
      block.ProcessBlock(gotFirst.data(), gotFirst.data(), gotSecond.data(), length);
    } else {
      block.ProcessBlock(in, gotFirst.data(), gotSecond.data(), length);
    }
    if (!SameBits(gotFirst, wantFirst) || !SameBits(gotSecond, wantSecond))
      return ::testing::AssertionFailure() << "outputs differ in a block of " << length;
    if (!(StateOf(block) == StateOf(sample)))
      return ::testing::AssertionFailure() << "state differs after a block of " << length;
    return ::testing::AssertionSuccess();
  }
};

// Runs the whole signal in blocks of the lengths above, in turn.
void RunInBlocks(TTwins &t, const std::vector<float> &signal, bool inPlace, const std::string &what) {
  std::size_t at = 0;
  for (std::size_t b = 0; at < signal.size(); ++b) {
    const auto length = static_cast<int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(kLengths[b % std::size(kLengths)]), signal.size() - at));
    ASSERT_TRUE(t.Run(signal.data() + at, length, inPlace)) << what << ", at sample " << at;
    at += static_cast<std::size_t>(length);
  }
}

TEST(SplitterBlock, EveryCountMatchesThePerSampleRoutineBitForBit) {
  const auto noise = nimbrel::test::ZerosThenNoise(50, 5000, 77);
  const auto awkward = AwkwardSignal(3000, 78);
  auto tiny = Noise(3000, 79); // outputs near and below the smallest normal float
  for (float &v : tiny)
    v *= 1e-36f;
  for (bool guarded : {false, true}) {
    // The audio entries run with denormals-are-zero and flush-to-zero; the
    // routines must agree with and without.
    std::optional<nimbrel::TAudioFpuGuard> fpu;
    if (guarded)
      fpu.emplace();
    for (int32_t count = 1; count <= 34; ++count) {
      const std::string what = "count " + std::to_string(count) + (guarded ? ", under the audio guard" : "");
      TTwins t;
      ASSERT_TRUE(t.Design(count, 0.01 / count));
      RunInBlocks(t, noise, false, what + ", noise");
      RunInBlocks(t, awkward, count % 2 == 0, what + ", awkward samples");
      RunInBlocks(t, tiny, count % 2 == 1, what + ", tiny samples");
    }
  }
}

TEST(SplitterBlock, StateChangesBetweenBlocksAreTakenUp) {
  // Same-count redesign (state kept), count change (sections cleared, previous
  // input and phase kept), ClearState, and odd blocks in between.
  const auto signal = Noise(600, 91);
  TTwins t;
  ASSERT_TRUE(t.Design(8, 0.01 / 8));
  const struct {
    const char *what;
    int32_t count;
    double transition;
    bool clear;
  } steps[] = {{"same count", 8, 0.2 / 8, false}, {"more", 13, 0.05 / 13, false}, {"one", 1, 0.1, false},
               {"two", 2, 0.1 / 2, false},        {"clear", 2, 0.1 / 2, true},    {"32", 32, 0.01 / 32, false},
               {"odd", 9, 0.3 / 9, true}};
  for (const auto &step : steps) {
    ASSERT_TRUE(t.Design(step.count, step.transition));
    if (step.clear) {
      t.block.ClearState();
      t.sample.ClearState();
    }
    ASSERT_TRUE(t.Run(signal.data(), 131, false)) << step.what;
    ASSERT_TRUE(t.Run(signal.data() + 131, 1, false)) << step.what;
    ASSERT_TRUE(t.Run(signal.data() + 132, 300, true)) << step.what;
  }
}

TEST(SplitterBlock, TwoSplittersAtOnceEqualOneAfterTheOther) {
  // Different histories (phases and previous inputs), same and different
  // counts (the latter run one after the other), blocks across the chunk size.
  const auto left = AwkwardSignal(2000, 5), right = Noise(2000, 6);
  const struct {
    int32_t countOne, countTwo;
  } cases[] = {{1, 1}, {2, 2},   {3, 3},   {4, 4},   {7, 7},   {8, 8},
               {9, 9}, {12, 12}, {16, 16}, {24, 24}, {32, 32}, {8, 32}};
  for (const auto &c : cases) {
    TPhaseHalfPi one, two, oneRef, twoRef;
    ASSERT_TRUE(one.SetCoefficientsByTransition(c.countOne, 0.01 / c.countOne));
    ASSERT_TRUE(oneRef.SetCoefficientsByTransition(c.countOne, 0.01 / c.countOne));
    ASSERT_TRUE(two.SetCoefficientsByTransition(c.countTwo, 0.03 / c.countTwo));
    ASSERT_TRUE(twoRef.SetCoefficientsByTransition(c.countTwo, 0.03 / c.countTwo));
    float f, s;
    one.ProcessSample(0.5f, f, s); // the two splitters start on different phases
    oneRef.ProcessSample(0.5f, f, s);
    std::size_t at = 0;
    for (int32_t length : {1, 130, 255, 3, 0, 512, 99}) {
      std::vector<float> f1(length), s1(length), f2(length), s2(length);
      std::vector<float> wf1(length), ws1(length), wf2(length), ws2(length);
      TPhaseHalfPi::ProcessBlocks(one, left.data() + at, f1.data(), s1.data(), two, right.data() + at, f2.data(),
                                  s2.data(), length);
      for (int32_t k = 0; k < length; ++k) {
        oneRef.ProcessSample(left[at + k], wf1[k], ws1[k]);
        twoRef.ProcessSample(right[at + k], wf2[k], ws2[k]);
      }
      const std::string what = std::to_string(c.countOne) + "/" + std::to_string(c.countTwo) +
                               " coefficients, block " + std::to_string(length);
      ASSERT_TRUE(SameBits(f1, wf1) && SameBits(s1, ws1)) << what;
      ASSERT_TRUE(SameBits(f2, wf2) && SameBits(s2, ws2)) << what;
      ASSERT_EQ(StateOf(one), StateOf(oneRef)) << what;
      ASSERT_EQ(StateOf(two), StateOf(twoRef)) << what;
      at += static_cast<std::size_t>(length);
    }
  }
}

TEST(SplitterBlock, OneSplitterPassedTwiceRunsTwoBlocksInTurn) {
  TPhaseHalfPi s, ref;
  ASSERT_TRUE(s.SetCoefficientsByTransition(8, 0.01 / 8));
  ASSERT_TRUE(ref.SetCoefficientsByTransition(8, 0.01 / 8));
  const auto a = Noise(200, 1), b = Noise(200, 2);
  std::vector<float> f1(200), s1(200), f2(200), s2(200), w(200), x(200);
  TPhaseHalfPi::ProcessBlocks(s, a.data(), f1.data(), s1.data(), s, b.data(), f2.data(), s2.data(), 200);
  ref.ProcessBlock(a.data(), w.data(), x.data(), 200);
  EXPECT_TRUE(SameBits(f1, w) && SameBits(s1, x));
  ref.ProcessBlock(b.data(), w.data(), x.data(), 200);
  EXPECT_TRUE(SameBits(f2, w) && SameBits(s2, x));
  EXPECT_EQ(StateOf(s), StateOf(ref));
}

TEST(SplitterBlock, WithoutCoefficientsWritesSilenceAndKeepsState) {
  TPhaseHalfPi s;
  const auto in = Noise(300, 3);
  std::vector<float> first(300, 5.0f), second(300, 5.0f);
  s.ProcessBlock(in.data(), first.data(), second.data(), 300);
  for (int k = 0; k < 300; ++k)
    ASSERT_TRUE(first[k] == 0.0f && second[k] == 0.0f) << k;
  EXPECT_EQ(s.Phase(), 0);
  EXPECT_EQ(s.PreviousInput(), 0.0);
}

TEST(SplitterBlock, EmptyAndNegativeCountsDoNothing) {
  TPhaseHalfPi one, two;
  ASSERT_TRUE(one.SetCoefficientsByTransition(8, 0.01 / 8));
  ASSERT_TRUE(two.SetCoefficientsByTransition(8, 0.01 / 8));
  const auto in = Noise(16, 3);
  for (int32_t count : {0, -5, std::numeric_limits<int32_t>::min()}) {
    const TState before = StateOf(one);
    const std::vector<float> untouched(16, 5.0f);
    std::vector<float> f1 = untouched, s1 = untouched, f2 = untouched, s2 = untouched;
    one.ProcessBlock(in.data(), f1.data(), s1.data(), count);
    TPhaseHalfPi::ProcessBlocks(one, in.data(), f1.data(), s1.data(), two, in.data(), f2.data(), s2.data(), count);
    EXPECT_EQ(StateOf(one), before) << count;
    EXPECT_EQ(StateOf(two), before) << count;
    for (const auto *v : {&f1, &s1, &f2, &s2})
      EXPECT_EQ(*v, untouched) << count;
  }
}

TEST(SplitterBlock, NeverAllocates) {
  if (!CountingAvailable())
    GTEST_SKIP() << "a sanitizer's allocator is in place: nothing to count";
  TPhaseHalfPi one, two;
  one.Reserve(32);
  two.Reserve(32);
  const auto in = Noise(1000, 4);
  std::vector<float> a(1000), b(1000), c(1000), d(1000);
  const TCountedAllocations counting;
  for (int32_t count : {1, 8, 32}) {
    one.SetCoefficientsByTransition(count, 0.01 / count);
    two.SetCoefficientsByTransition(count, 0.01 / count);
    one.ProcessBlock(in.data(), a.data(), b.data(), 1000);
    TPhaseHalfPi::ProcessBlocks(one, in.data(), a.data(), b.data(), two, in.data(), c.data(), d.data(), 1000);
  }
  EXPECT_EQ(counting.Count(), 0);
}

} // namespace

} // namespace nimbrel::test
