// The splitter's state rules: construction, the two alternating state sets, what
// a coefficient change keeps and clears, refused inputs, and allocation-free
// coefficient changes after Reserve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "SplitterTestSupport.h"
#include "core/Extended.h"
#include "dsp/PhaseHalfPi.h"
#include "dsp/PolyPhaseIIR2Designer.h"
#include "tests/support/CountingAllocator.h"

namespace nimbrel::test {

namespace {

using nimbrel::extended;
using nimbrel::dsp::TPhaseHalfPi;
using nimbrel::test::Noise;
using nimbrel::test::RunThrough;
using nimbrel::test::TOutputPair;

std::vector<double> Vec(std::span<const double> s) { return {s.begin(), s.end()}; }

// Everything observable about a splitter, for before/after comparisons.
struct TSnapshot {
  int32_t count;
  std::vector<double> coefficients, x0, y0, x1, y1;
  double previousInput;
  int32_t phase;
  bool operator==(const TSnapshot &) const = default;
};

TSnapshot Take(const TPhaseHalfPi &s) {
  return {s.NumberOfCoefficients(), Vec(s.Coefficients()),  Vec(s.StageInputs(0)), Vec(s.StageOutputs(0)),
          Vec(s.StageInputs(1)),    Vec(s.StageOutputs(1)), s.PreviousInput(),     s.Phase()};
}

bool AllZero(std::span<const double> v) {
  for (double d : v)
    if (d != 0.0)
      return false;
  return true;
}

// A splitter designed like the plug-in's default and run for a while, so that
// every state array holds non-zero values.
class RunningSplitter : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(splitter.SetCoefficientsByTransition(8, 0.01 / 8));
    RunThrough(splitter, Noise(101, 7)); // odd length: Phase ends at 1
  }
  TPhaseHalfPi splitter;
};

TEST(SplitterConstruction, StartsEmptyAndWritesSilenceWithoutTouchingState) {
  TPhaseHalfPi s;
  EXPECT_EQ(s.NumberOfCoefficients(), 0);
  EXPECT_TRUE(s.Coefficients().empty());
  EXPECT_EQ(s.PreviousInput(), 0.0);
  EXPECT_EQ(s.Phase(), 0);
  float first = 5.0f, second = 5.0f;
  s.ProcessSample(0.75f, first, second);
  EXPECT_EQ(first, 0.0f);
  EXPECT_EQ(second, 0.0f);
  EXPECT_EQ(s.PreviousInput(), 0.0);
  EXPECT_EQ(s.Phase(), 0);
}

TEST(SplitterState, OneCallOnZeroStateLeavesTheOffsetTimesTheCoefficient) {
  // Counts 1 and 2 add the double nearest 1e-34, larger counts the extended
  // nearest; 9 and 13 run the loop, 12 its own unrolled routine. For the
  // coefficients used (0.34, 0.39) the two offsets give different doubles, so
  // a routine with the wrong offset is caught.
  ASSERT_NE(double(extended(1e-34) * 0.34), double(1e-34L * 0.34));
  ASSERT_NE(double(extended(1e-34) * (0.34 + 0.05)), double(1e-34L * (0.34 + 0.05)));
  for (int32_t count : {1, 2, 3, 4, 8, 9, 12, 13}) {
    std::vector<double> a(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i)
      a[static_cast<std::size_t>(i)] = 0.34 + 0.05 * i;
    TPhaseHalfPi s;
    ASSERT_TRUE(s.SetCoefficients(a.data(), count));
    float first, second;
    s.ProcessSample(0.0f, first, second);
    const extended offset = count <= 2 ? extended(1e-34) : 1e-34L;
    const auto y = s.StageOutputs(0);
    EXPECT_EQ(y[0], double(offset * a[0])) << count;
    EXPECT_NE(y[0], 0.0);
    if (count >= 2) {
      EXPECT_EQ(y[1], double(offset * a[1])) << count;
    }
    if (count >= 3) { // section 2 receives section 0's tiny output
      EXPECT_EQ(y[2], double(extended(y[0]) * a[2])) << count;
      EXPECT_EQ(s.StageInputs(0)[2], y[0]);
    }
    EXPECT_TRUE(AllZero(s.StageInputs(1)));
    EXPECT_TRUE(AllZero(s.StageOutputs(1)));
    EXPECT_EQ(s.Phase(), 1);
  }
}

TEST(SplitterState, SingleSectionPassesThePreviousInputAsSecondOutput) {
  TPhaseHalfPi s;
  const double a = 0.5;
  ASSERT_TRUE(s.SetCoefficients(&a, 1));
  float first, second;
  s.ProcessSample(0.25f, first, second);
  EXPECT_EQ(second, 0.0f);
  EXPECT_EQ(first, float(double((extended(0.25) + extended(1e-34)) * 0.5)));
  s.ProcessSample(-0.5f, first, second);
  EXPECT_EQ(second, 0.25f);
  s.ProcessSample(0.125f, first, second);
  EXPECT_EQ(second, -0.5f);
}

TEST(SplitterState, TwoSectionsPutTheCurrentInputChainFirst) {
  TPhaseHalfPi s;
  const double a[2] = {0.5, 0.25};
  ASSERT_TRUE(s.SetCoefficients(a, 2));
  float first, second;
  s.ProcessSample(0.0f, first, second);
  s.ProcessSample(1.0f, first, second); // phase 1: fresh state set
  EXPECT_EQ(first, float(double((1.0L + extended(1e-34)) * 0.5)));
  EXPECT_EQ(second, float(double(extended(1e-34) * 0.25)));
}

TEST_F(RunningSplitter, ConsecutiveCallsAlternateBetweenTheTwoStateSets) {
  ASSERT_EQ(splitter.Phase(), 1);
  float first, second;
  for (int call = 0; call < 6; ++call) {
    const int32_t used = splitter.Phase();
    const TSnapshot before = Take(splitter);
    splitter.ProcessSample(0.3f, first, second);
    const TSnapshot after = Take(splitter);
    const auto &xUsedBefore = used == 0 ? before.x0 : before.x1;
    const auto &yUsedBefore = used == 0 ? before.y0 : before.y1;
    const auto &xUsedAfter = used == 0 ? after.x0 : after.x1;
    const auto &yUsedAfter = used == 0 ? after.y0 : after.y1;
    EXPECT_NE(xUsedAfter, xUsedBefore);
    EXPECT_NE(yUsedAfter, yUsedBefore);
    // The other set is untouched.
    EXPECT_EQ(used == 0 ? after.x1 : after.x0, used == 0 ? before.x1 : before.x0);
    EXPECT_EQ(used == 0 ? after.y1 : after.y0, used == 0 ? before.y1 : before.y0);
    EXPECT_EQ(after.phase, 1 - used);
    EXPECT_EQ(after.previousInput, double(0.3f));
  }
}

TEST_F(RunningSplitter, SameCountKeepsStateAndContinuesWithNewCoefficients) {
  const TSnapshot before = Take(splitter);
  std::vector<double> next(8);
  ASSERT_TRUE(nimbrel::dsp::TPolyphaseIir2Designer::DesignCoefficients(next.data(), 8, 0.2 / 8));
  ASSERT_TRUE(splitter.SetCoefficients(next));
  TSnapshot after = Take(splitter);
  EXPECT_EQ(after.coefficients, next);
  after.coefficients = before.coefficients;
  EXPECT_EQ(after, before); // sections, PreviousInput and Phase untouched

  // The next call runs on the kept state with the new coefficients.
  const int32_t p = splitter.Phase();
  const double y0 = splitter.StageOutputs(p)[0], x0 = splitter.StageInputs(p)[0];
  float first, second;
  splitter.ProcessSample(0.5f, first, second);
  EXPECT_EQ(splitter.StageOutputs(p)[0], double((0.5L + 1e-34L + y0) * next[0] - x0));
}

TEST_F(RunningSplitter, NewCountClearsSectionsAndKeepsPreviousInputAndPhase) {
  for (int32_t count : {5, 12, 40, 1}) {
    const TSnapshot before = Take(splitter);
    ASSERT_TRUE(splitter.SetCoefficientsByTransition(count, 0.01 / count));
    const TSnapshot after = Take(splitter);
    EXPECT_EQ(after.count, count);
    for (const auto *v : {&after.x0, &after.y0, &after.x1, &after.y1}) {
      EXPECT_EQ(v->size(), static_cast<std::size_t>(count));
      EXPECT_TRUE(AllZero(*v)) << count;
    }
    EXPECT_EQ(after.previousInput, before.previousInput);
    EXPECT_EQ(after.phase, before.phase);
    RunThrough(splitter, Noise(21, 3)); // refill the state and flip Phase for the next count
  }
}

// Every request the splitter refuses, its own (counts below 1, no array,
// non-finite values) and the designer's (one of each kind: which transitions
// and counts the designer takes is its own table, in test_designer.cpp), must
// leave everything as it was: coefficients, state, routine and storage.
TEST_F(RunningSplitter, RefusedRequestsChangeNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double one = 0.5;
  const std::vector<double> poisoned[] = {{0.1, nan, 0.5}, {inf}, {0.2, 0.3, -inf, 0.4, 0.5, 0.6, 0.7, 0.8}};
  const struct {
    const char *what;
    std::function<bool(TPhaseHalfPi &)> request;
  } cases[] = {
      {"count 0", [&](TPhaseHalfPi &s) { return s.SetCoefficients(&one, 0); }},
      {"count -1", [&](TPhaseHalfPi &s) { return s.SetCoefficients(&one, -1); }},
      {"lowest count", [&](TPhaseHalfPi &s) { return s.SetCoefficients(&one, std::numeric_limits<int32_t>::min()); }},
      {"no array", [](TPhaseHalfPi &s) { return s.SetCoefficients(nullptr, 8); }},
      {"empty span", [](TPhaseHalfPi &s) { return s.SetCoefficients(std::span<const double>{}); }},
      {"NaN among three", [&](TPhaseHalfPi &s) { return s.SetCoefficients(poisoned[0]); }},
      {"infinity alone", [&](TPhaseHalfPi &s) { return s.SetCoefficients(poisoned[1]); }},
      {"-infinity among eight", [&](TPhaseHalfPi &s) { return s.SetCoefficients(poisoned[2]); }},
      {"design of count 0", [](TPhaseHalfPi &s) { return s.SetCoefficientsByTransition(0, 0.01); }},
      {"design of count -3", [](TPhaseHalfPi &s) { return s.SetCoefficientsByTransition(-3, 0.01); }},
      {"design of transition 0.5", [](TPhaseHalfPi &s) { return s.SetCoefficientsByTransition(4, 0.5); }},
      {"design of transition NaN", [&](TPhaseHalfPi &s) { return s.SetCoefficientsByTransition(40, nan); }},
      // Refused before any storage is reserved for it.
      {"design of the largest count",
       [](TPhaseHalfPi &s) { return s.SetCoefficientsByTransition(std::numeric_limits<int32_t>::max(), 0.01); }},
  };

  TPhaseHalfPi twin; // receives the same history minus the refused calls
  ASSERT_TRUE(twin.SetCoefficientsByTransition(8, 0.01 / 8));
  RunThrough(twin, Noise(101, 7));

  const TSnapshot before = Take(splitter);
  const int32_t capacity = splitter.Capacity();
  for (const auto &c : cases) {
    EXPECT_FALSE(c.request(splitter)) << c.what;
    EXPECT_EQ(Take(splitter), before) << c.what;
    EXPECT_EQ(splitter.Capacity(), capacity) << c.what;
  }
  // And the routine is still the one for eight sections.
  const auto input = Noise(300, 11);
  EXPECT_EQ(RunThrough(splitter, input), RunThrough(twin, input));
}

TEST(SplitterState, RefusedCountLeavesAFreshSplitterSilent) {
  TPhaseHalfPi s;
  const double a[] = {0.5};
  EXPECT_FALSE(s.SetCoefficients(a, 0));
  EXPECT_FALSE(s.SetCoefficientsByTransition(0, 0.01));
  EXPECT_EQ(s.NumberOfCoefficients(), 0);
  for (const TOutputPair &o : RunThrough(s, Noise(16, 1)))
    EXPECT_EQ(o, (TOutputPair{0.0f, 0.0f}));
  EXPECT_EQ(s.Phase(), 0);
  EXPECT_EQ(s.PreviousInput(), 0.0);
}

TEST_F(RunningSplitter, NonFiniteInputIsProcessedAsSilence) {
  TPhaseHalfPi twin;
  ASSERT_TRUE(twin.SetCoefficientsByTransition(8, 0.01 / 8));
  RunThrough(twin, Noise(101, 7));
  std::vector<float> bad = Noise(64, 5), clean = bad;
  const std::vector<float> nonFinite = NonFiniteValues();
  for (std::size_t k = 0; k < nonFinite.size(); ++k) {
    const std::size_t i = 3 + 5 * k; // both phases
    std::memcpy(&bad[i], &nonFinite[k], sizeof(float));
    clean[i] = 0.0f;
  }
  EXPECT_EQ(RunThrough(splitter, bad), RunThrough(twin, clean));
  EXPECT_EQ(Take(splitter), Take(twin));
}

TEST_F(RunningSplitter, ReserveKeepsTheRunningState) {
  TPhaseHalfPi twin;
  ASSERT_TRUE(twin.SetCoefficientsByTransition(8, 0.01 / 8));
  RunThrough(twin, Noise(101, 7));
  splitter.Reserve(64);
  EXPECT_GE(splitter.Capacity(), 64);
  EXPECT_EQ(Take(splitter), Take(twin));
  const auto input = Noise(500, 9);
  EXPECT_EQ(RunThrough(splitter, input), RunThrough(twin, input));
}

TEST(SplitterAllocation, CoefficientChangesWithinTheReservedCapacityNeverAllocate) {
  if (!CountingAvailable())
    GTEST_SKIP() << "a sanitizer's allocator is in place: nothing to count";
  TPhaseHalfPi s;
  s.Reserve(32);
  std::vector<std::vector<double>> designs;
  for (int32_t count = 1; count <= 32; ++count) {
    designs.emplace_back(static_cast<std::size_t>(count));
    ASSERT_TRUE(nimbrel::dsp::TPolyphaseIir2Designer::DesignCoefficients(designs.back().data(), count, 0.01 / count));
  }
  float first, second;
  const TCountedAllocations counting;
  for (int32_t count = 32; count >= 1; --count) {
    s.SetCoefficients(designs[static_cast<std::size_t>(count - 1)]);
    s.ProcessSample(0.5f, first, second);
    s.SetCoefficientsByTransition(33 - count, 0.05 / (33 - count));
    s.ProcessSample(-0.5f, first, second);
    s.SetCoefficientsByTransition(33 - count, 0.01 / (33 - count)); // same count
    s.ProcessSample(0.25f, first, second);
  }
  EXPECT_EQ(counting.Count(), 0);
}

TEST(SplitterAllocation, TheCountSeesAllocations) {
  // Without Reserve the first coefficient set must allocate: shows that the
  // count above would have noticed.
  if (!CountingAvailable())
    GTEST_SKIP() << "a sanitizer's allocator is in place: nothing to count";
  TPhaseHalfPi s;
  const TCountedAllocations counting;
  s.SetCoefficientsByTransition(8, 0.01 / 8);
  EXPECT_GT(counting.Count(), 0);
}

// A design installs exactly what the designer writes, whether it is made in
// the reserved scratch or the storage has to grow first, for a new count and
// for the same count again.
TEST(SplitterState, DesignsInstallTheDesignersCoefficients) {
  const struct {
    const char *what;
    int32_t reserved;
    std::vector<int32_t> counts;
  } cases[] = {{"growing", 0, {1, 8, 3, 32, 33}}, {"within the reserve", 32, {8, 8, 32, 1, 12}}};
  for (const auto &c : cases) {
    TPhaseHalfPi s;
    s.Reserve(c.reserved);
    double bandwidth = 0.01;
    for (int32_t count : c.counts) {
      bandwidth *= 1.5; // the same count again gets another design
      ASSERT_TRUE(s.SetCoefficientsByTransition(count, bandwidth / count)) << c.what << ", " << count;
      std::vector<double> want(static_cast<std::size_t>(count));
      ASSERT_TRUE(nimbrel::dsp::TPolyphaseIir2Designer::DesignCoefficients(want.data(), count, bandwidth / count));
      EXPECT_EQ(Vec(s.Coefficients()), want) << c.what << ", " << count;
      EXPECT_GE(s.Capacity(), count);
    }
  }
}

} // namespace

} // namespace nimbrel::test
