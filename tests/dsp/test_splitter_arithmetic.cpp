// Bit-exactness of the per-count routines: whatever routine a count chooses
// (its own, unrolled, or the loop over the sections) must compute the
// recursion exactly as the step-by-step model does, outputs and states.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SplitterTestSupport.h"
#include "dsp/PhaseHalfPi.h"

namespace nimbrel::test {

namespace {

using nimbrel::dsp::TPhaseHalfPi;
using nimbrel::test::Noise;
using nimbrel::test::RunThrough;
using nimbrel::test::TModelSplitter;
using nimbrel::test::TOutputPair;

// Exact equality of floats as bit patterns would also separate +0 and -0; the
// outputs never differ only in that, so == on the pair is enough here, and a
// mismatch reports the first differing sample.
void ExpectSameOutputs(const std::vector<TOutputPair> &got, const std::vector<TOutputPair> &want, int32_t count) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    if (!(got[i] == want[i])) {
      ADD_FAILURE() << "count " << count << " differs at sample " << i << ": (" << got[i].first << ", "
                    << got[i].second << ") vs (" << want[i].first << ", " << want[i].second << ")";
      return;
    }
}

// Runs `input` through the splitter and the model and compares both outputs
// and the states they are left in: the float outputs hide last-bit
// differences of the double states.
void ExpectSameAsModel(TPhaseHalfPi &splitter, TModelSplitter &model, const std::vector<float> &input,
                       int32_t count) {
  std::vector<TOutputPair> want;
  for (float v : input)
    want.push_back(model.Step(v));
  ExpectSameOutputs(RunThrough(splitter, input), want, count);
  for (int p : {0, 1}) {
    EXPECT_TRUE(std::ranges::equal(splitter.StageInputs(p), model.StageInputs(p))) << count;
    EXPECT_TRUE(std::ranges::equal(splitter.StageOutputs(p), model.StageOutputs(p))) << count;
  }
  EXPECT_EQ(splitter.PreviousInput(), model.PreviousInput()) << count;
  EXPECT_EQ(splitter.Phase(), model.Phase()) << count;
}

// Counts 1 to 34 cover the one-section routine, every unrolled routine (2..8,
// 12) and the loop (9..11, 13 on); each with a narrow and a wide design, on a
// run of exact zeros (where the offset dominates: the states after it show
// which offset a routine adds) and then noise.
TEST(SplitterArithmetic, EveryCountsRoutineMatchesTheStepByStepModel) {
  const struct {
    double bandwidth; // the transition is bandwidth / count
    std::vector<float> noise;
  } cases[] = {{0.01, Noise(20000, 42)}, {0.1, Noise(4000, 1234)}};
  const std::vector<float> zeros(64, 0.0f);
  for (const auto &c : cases)
    for (int32_t count = 1; count <= 34; ++count) {
      TPhaseHalfPi splitter;
      ASSERT_TRUE(splitter.SetCoefficientsByTransition(count, c.bandwidth / count));
      TModelSplitter model({splitter.Coefficients().begin(), splitter.Coefficients().end()});
      ExpectSameAsModel(splitter, model, zeros, count);
      ExpectSameAsModel(splitter, model, c.noise, count);
    }
}

// A count change must choose the new count's routine: a routine left over from
// the old count would read past the new arrays or compute another recursion.
// Each pair leaves one kind of routine (one section, unrolled, loop) for
// another; the model starts from cleared sections with the previous input and
// phase that the history left.
TEST(SplitterArithmetic, ACountChangeChoosesTheNewCountsRoutine) {
  const auto history = Noise(1001, 5); // odd length: Phase ends at 1
  const std::vector<float> zeros(16, 0.0f);
  const auto input = Noise(2000, 6);
  const struct {
    int32_t from, to;
  } cases[] = {{32, 1}, {32, 2}, {9, 3}, {1, 7}, {2, 8}, {12, 20}, {8, 12}, {1, 13}, {20, 9}, {7, 1}};
  for (const auto &c : cases) {
    TPhaseHalfPi splitter;
    ASSERT_TRUE(splitter.SetCoefficientsByTransition(c.from, 0.01 / c.from));
    RunThrough(splitter, history);
    ASSERT_TRUE(splitter.SetCoefficientsByTransition(c.to, 0.05 / c.to));
    TModelSplitter model({splitter.Coefficients().begin(), splitter.Coefficients().end()}, double(history.back()), 1);
    ExpectSameAsModel(splitter, model, zeros, c.to);
    ExpectSameAsModel(splitter, model, input, c.to);
  }
}

} // namespace

} // namespace nimbrel::test
