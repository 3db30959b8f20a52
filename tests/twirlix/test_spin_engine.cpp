// The spin engine without host or framework: saturators, LFO, rounding, the
// control side's accepted values, and the ten routines against the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "dsp/PolyPhaseIIR2Designer.h"
#include "tests/support/Signals.h"
#include "tests/twirlix/SpinReference.h"
#include "twirlix/Saturators.h"
#include "twirlix/SpinControl.h"
#include "twirlix/SpinEngine.h"
#include "twirlix/WholeNumber.h"

namespace nimbrel::test {

namespace {

using namespace nimbrel::twirlix;
using spintest::TSpinReference;

constexpr float kRate = 44100.0f;
// NaN and infinity serve as inputs that the control side and the LFO must refuse.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// An engine set up as the module's create step leaves it, then tuned.
struct TRig {
  // The engine is declared before the control, so it is constructed first; the control is built
  // holding a reference to it.
  TSpinEngine engine;
  TSpinControl control{engine};
  TRig(int count, int type, float speed) {
    // Splitters are created before any design, because without them the control designs nothing
    // (see the last test). The TBW is set before the count, so the count's design uses 0.01.
    engine.CreateSplitters();
    control.SetTransitionBandwidth(0.01f);
    control.ChangeCoefficients(static_cast<float>(count));
    control.ChangeProcessType(static_cast<float>(type));
    // The rotator starts at sine 0, cosine 1, the same state as the reference's defaults.
    control.ResetLfo();
    control.SetLfoSpeed(speed, kRate);
  }
  void Run(std::vector<float> &inL, std::vector<float> &inR, std::vector<float> &outL, std::vector<float> &outR,
           int offset, int frames) {
    // Input and output share the offset, so successive calls fill consecutive parts of the
    // vectors. The offset plus a positive frame count must stay within their sizes.
    const float *in[2] = {inL.data() + offset, inR.data() + offset};
    float *out[2] = {outL.data() + offset, outR.data() + offset};
    engine.ProcessBlock(in, out, frames);
  }
};

// Compares bit patterns, so +0 and −0 differ and identical NaNs match, unlike with ==.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// --- Saturators ------------------------------------------------------------------

TEST(TwirlixSaturators, ShapeAndLimits) {
  // Gains of "old one": inputs of 1.0 reach the splitters as about 0.75 and 0.66.
  EXPECT_NEAR(RationalClip3(2.1f), 0.7452f, 1e-4f);
  EXPECT_NEAR(static_cast<double>(RationalClip2(2.2f)), 0.6560, 1e-4);
  for (float x : {0.0f, 1e-3f, 0.3f, 1.0f, 7.0f, 1e5f}) {
    // EXPECT_EQ uses ==, so at x = 0 the sign of the zero is not checked.
    EXPECT_EQ(RationalClip3(-x), -RationalClip3(x)) << x;
    EXPECT_EQ(RationalClip2(-x), -RationalClip2(x)) << x;
  }
  // The slope at the origin is 0.5, as the reference's formulas give: b near 6 yields x·6/12.
  EXPECT_NEAR(RationalClip3(1e-4f) / 1e-4f, 0.5f, 1e-4f);
  EXPECT_NEAR(static_cast<double>(RationalClip2(1e-4f)) / 1e-4, 0.5, 1e-4);
  // Large inputs approach 1 and never turn into NaN, even where b overflows.
  for (float x : {1e3f, 1e10f, 1e20f, 3e38f, kInf}) {
    EXPECT_GT(RationalClip3(x), 0.99f) << x;
    EXPECT_LE(RationalClip3(x), 1.0f) << x;
    EXPECT_GT(static_cast<double>(RationalClip2(x)), 0.99) << x;
    EXPECT_LE(static_cast<double>(RationalClip2(x)), 1.0) << x;
    EXPECT_EQ(RationalClip3(-x), -RationalClip3(x)) << x;
  }
}

// --- LFO ---------------------------------------------------------------------------

TEST(TwirlixLfo, FrequencyOfSpeed) {
  EXPECT_EQ(LfoFrequency(0.0f), 0.0f);
  EXPECT_EQ(LfoFrequency(13.0f), 13.0f);
  EXPECT_NEAR(LfoFrequency(1.0f), 0.712f, 0.001f);
  // From 0→0 and 13→13 in the form (e^{kx} − 1)·13, it follows that e^{13k} = 2. At 6.5 the factor
  // is therefore √2, giving a frequency of 13(√2 − 1), about 5.38 Hz.
  EXPECT_NEAR(LfoFrequency(6.5f), 13.0f * (std::sqrt(2.0f) - 1.0f), 1e-3f); // exponential in between
}

TEST(TwirlixLfo, RotationTracksSineAndCosine) {
  TLfoStep step;
  ASSERT_TRUE(LfoStepFor(13.0f, kRate, step));
  // At 13 Hz and 44100 Hz the angle per sample is w = 13/44100·2π. Over 10000 steps, repeated
  // turning must not drift more than 1e-9 from the exact sine and cosine.
  const double w = 13.0 / kRate * 2.0 * M_PI;
  TLfo lfo, mono;
  for (int k = 1; k <= 10000; ++k) {
    lfo.Advance<false>(step);
    mono.Advance<true>(step);
    // The sine follows −sin(k·w) because each turn subtracts the step's sine times the cosine, as
    // in the reference's rotation.
    ASSERT_NEAR(lfo.LfoSin, -std::sin(k * w), 1e-9) << k;
    ASSERT_NEAR(lfo.LfoCos, std::cos(k * w), 1e-9) << k;
    // The mono variant rounds the sine to float after every step, so the stored double must
    // already be a float value. That rounding is why its tolerance widens to 1e-5.
    ASSERT_EQ(static_cast<double>(static_cast<float>(mono.LfoSin)), mono.LfoSin) << "single rounding, step " << k;
    ASSERT_NEAR(mono.LfoSin, -std::sin(k * w), 1e-5) << k;
  }
}

TEST(TwirlixLfo, UnusableRatesKeepTheStep) {
  // Zero, negative zero, negative, NaN and infinite rates are refused, and the step keeps exactly
  // the values passed in.
  for (float rate : {0.0f, -0.0f, -44100.0f, kNaN, kInf}) {
    TLfoStep step{0.25, 0.5};
    EXPECT_FALSE(LfoStepFor(3.0f, rate, step)) << rate;
    EXPECT_EQ(step.LfoStepCos, 0.25);
    EXPECT_EQ(step.LfoStepSin, 0.5);
  }
  TLfoStep step{0.25, 0.5};
  // An infinite speed is refused even at a valid rate.
  EXPECT_FALSE(LfoStepFor(kInf, kRate, step));
  EXPECT_EQ(step.LfoStepCos, 0.25);
}

TEST(TwirlixRounding, HalfGoesToEven) {
  const struct {
    double in, out;
  } cases[] = {{16.5, 16}, {17.5, 18}, {23.5, 24},  {24.5, 24},  {0.5, 0},         {1.5, 2},  {-0.5, 0},
               {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e9 + 0.5, 1e9}, {-7.0, -7}};
  // Halves go to the even neighbour: 16.5→16, 17.5→18, −2.5→−2. Values off the half round
  // normally: 2.4999→2 and 2.5001→3.
  for (const auto &c : cases)
    EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
  // RoundedWithin refuses NaN and values far outside the range, here 3e38 against a limit of 2^30.
  EXPECT_FALSE(RoundedWithin(kNaN, 0, 10));
  EXPECT_FALSE(RoundedWithin(3e38f, 0, 1 << 30));
}

// --- Control side: accepted and rejected values --------------------------------------

TEST(TwirlixControl, AcceptedCoefficientCounts) {
  const struct {
    float value;
    std::optional<int> accepted;
  } cases[] = {{0.4f, {}},  {0.5f, {}},  {1.0f, 1},   {7.0f, 7},   {12.0f, 12}, {16.5f, 16}, {16.6f, {}},
               {17.5f, {}}, {20.0f, {}}, {23.5f, 24}, {24.5f, 24}, {25.0f, {}}, {31.5f, 32}, {32.5f, 32},
               {33.0f, {}}, {-8.0f, {}}, {kNaN, {}},  {kInf, {}},  {-kInf, {}}};
  // Values are rounded half to even before the range test. So 16.5 is taken as 16, while 16.6
  // rounds to 17 and is refused; 24.5 gives 24 and 32.5 gives 32. The cases accept 1, 7, 12, 16,
  // 24 and 32 and refuse 0, 17, 18, 20, 25, 33, negatives and non-finite values.
  for (const auto &c : cases) {
    // A fresh rig per case means every case starts from count 8, and an earlier acceptance cannot
    // change the baseline.
    TRig rig(8, 5, 0.0f);
    const TSpinSettings before = rig.control.Settings();
    const auto n = rig.control.ChangeCoefficients(c.value);
    ASSERT_EQ(n, c.accepted) << c.value;
    const TSpinSettings after = rig.control.Settings();
    for (int k = 0; k < 2; ++k) {
      if (c.accepted) {
        EXPECT_EQ(after.splitter[k].count, *c.accepted) << c.value;
        double expected[32];
        // The expected design divides the TBW by the count in long double and rounds to double,
        // the same arithmetic as the reference's Design.
        ASSERT_TRUE(nimbrel::dsp::TPolyphaseIir2Designer::DesignCoefficients(
            expected, *n, static_cast<double>(static_cast<long double>(0.01f) / *n)));
        for (int i = 0; i < *n; ++i)
          EXPECT_EQ(after.splitter[k].coefficients[i], expected[i]);
      } else {
        // A refused value must not start a design: the generation counter and the count of 8 stay
        // as they were.
        EXPECT_EQ(after.splitter[k].designGeneration, before.splitter[k].designGeneration) << c.value;
        EXPECT_EQ(after.splitter[k].count, 8);
      }
    }
  }
}

TEST(TwirlixControl, AcceptedProcessTypes) {
  const struct {
    float value;
    std::optional<int> accepted;
  } cases[] = {{0.0f, {}},  {0.5f, {}},  {0.6f, 1},   {1.0f, 1},   {5.5f, 6},  {6.5f, 6},
               {10.0f, 10}, {10.5f, 10}, {10.6f, {}}, {-1.0f, {}}, {kNaN, {}}, {kInf, {}}};
  for (const auto &c : cases) {
    TRig rig(8, 5, 0.0f);
    // Here 0.5 rounds to 0 and is refused, 0.6 gives 1, 5.5 and 6.5 both give 6, and 10.5 gives
    // 10. Only 1 to 10 are taken; a refusal leaves the rig's type 5.
    EXPECT_EQ(rig.control.ChangeProcessType(c.value), c.accepted) << c.value;
    EXPECT_EQ(rig.control.Settings().processType, c.accepted.value_or(5)) << c.value;
  }
}

TEST(TwirlixControl, TransitionBandwidthRedesignsWithStoredCount) {
  TRig rig(8, 5, 0.0f);
  // Coefficients 20 is rejected (the splitters keep 8), yet a TBW change
  // designs with the stored value 20.
  EXPECT_FALSE(rig.control.ChangeCoefficients(20.0f));
  EXPECT_TRUE(rig.control.ChangeTransitionBandwidth(0.02f, 20.0f));
  EXPECT_EQ(rig.control.TransitionBandwidth(), 0.02f);
  const TSpinSettings s = rig.control.Settings();
  double expected[32];
  ASSERT_TRUE(nimbrel::dsp::TPolyphaseIir2Designer::DesignCoefficients(
      expected, 20, static_cast<double>(static_cast<long double>(0.02f) / 20)));
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(s.splitter[k].count, 20);
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(s.splitter[k].coefficients[i], expected[i]);
  }
  // Rejected: unchanged, 0, 0.5 and above, negative, NaN.
  for (float v : {0.02f, 0.0f, 0.5f, 0.7f, -0.1f, kNaN}) {
    // 0.02 is refused because it equals the TBW in force, and the TBW stays 0.02 after every
    // refusal.
    EXPECT_FALSE(rig.control.ChangeTransitionBandwidth(v, 8.0f)) << v;
    EXPECT_EQ(rig.control.TransitionBandwidth(), 0.02f);
  }
  // A stored count outside 1..32 takes the TBW but designs nothing.
  for (float stored : {0.4f, -3.0f, 33.0f, 1e9f, kNaN}) {
    const std::uint32_t generation = rig.control.Settings().splitter[0].designGeneration;
    // Halving each round gives a new value every time, so the refusal of an unchanged TBW never
    // applies here.
    const float tbw = rig.control.TransitionBandwidth() * 0.5f;
    EXPECT_TRUE(rig.control.ChangeTransitionBandwidth(tbw, stored)) << stored;
    EXPECT_EQ(rig.control.TransitionBandwidth(), tbw);
    EXPECT_EQ(rig.control.Settings().splitter[0].designGeneration, generation) << stored;
    EXPECT_EQ(rig.control.Settings().splitter[0].count, 20);
  }
}

TEST(TwirlixControl, NonFiniteSpeedChangesNothing) {
  TRig rig(8, 5, 2.0f);
  const TLfoStep before = rig.control.Settings().lfoStep;
  // 1e6 is refused along with NaN and the infinities; the step keeps the exact bits set for speed
  // 2.
  for (float x : {kNaN, kInf, -kInf, 1e6f}) {
    EXPECT_FALSE(rig.control.SetLfoSpeed(x, kRate)) << x;
    EXPECT_EQ(rig.control.Settings().lfoStep.LfoStepCos, before.LfoStepCos);
    EXPECT_EQ(rig.control.Settings().lfoStep.LfoStepSin, before.LfoStepSin);
  }
  // A bad rate keeps the step but still reports the frequency.
  EXPECT_EQ(rig.control.SetLfoSpeed(13.0f, 0.0f), 13.0f);
  EXPECT_EQ(rig.control.Settings().lfoStep.LfoStepSin, before.LfoStepSin);
}

// --- The routines ------------------------------------------------------------------

// Every process type at several counts, over blocks of uneven sizes with a
// speed change in between, against the reference, bit for bit.
TEST(TwirlixRoutines, MatchTheReferenceBitForBit) {
  const int frames = 3000;
  std::vector<float> inL = Noise(frames, 1), inR = Noise(frames, 2);
  inL[100] = 1.0f; // a full-scale sample for "old one"'s saturators
  // A value of −40 drives the type-10 saturators far into their flat region.
  inR[101] = -40.0f;
  // Counts 1, 3 and 11 are odd, and 32 is the largest accepted count.
  for (int count : {1, 2, 3, 8, 11, 12, 32}) {
    for (int type = 1; type <= 10; ++type) {
      TRig rig(count, type, 9.0f);
      TSpinReference ref(count, type, 9.0f);
      std::vector<float> outL(frames), outR(frames), refL(frames), refR(frames);
      int offset = 0;
      // Blocks of 1, 7, 512 and 480 frames (1000 in all) break the stream at uneven points. The
      // engine must carry splitter and LFO state across them as the reference does in its single
      // loop.
      for (int block : {1, 7, 512, 480}) {
        rig.Run(inL, inR, outL, outR, offset, block);
        ref.Run(inL.data() + offset, inR.data() + offset, refL.data() + offset, refR.data() + offset, block);
        offset += block;
      }
      // The speed changes mid-stream; the remaining 2000 frames run as one block at the new step.
      rig.control.SetLfoSpeed(12.5f, kRate);
      ref.Speed(12.5f, kRate);
      rig.Run(inL, inR, outL, outR, offset, frames - offset);
      ref.Run(inL.data() + offset, inR.data() + offset, refL.data() + offset, refR.data() + offset, frames - offset);
      for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(SameBits(outL[i], refL[i])) << "type " << type << " count " << count << " frame " << i;
        ASSERT_TRUE(SameBits(outR[i], refR[i])) << "type " << type << " count " << count << " frame " << i;
      }
      // The rotator must match exactly too, including the float rounding of the sine in types 5 to
      // 7.
      EXPECT_EQ(rig.engine.Lfo().LfoSin, ref.lfoSin);
      EXPECT_EQ(rig.engine.Lfo().LfoCos, ref.lfoCos);
    }
  }
}

TEST(TwirlixRoutines, StandingLfoInMonoIsHalfTheSum) {
  // Right after the create step the LFO stands at (0, 1): Q1 is zero.
  TRig rig(8, 5, 0.0f);
  const int frames = 64;
  std::vector<float> inL = Noise(frames, 3), inR = Noise(frames, 4), outL(frames), outR(frames);
  // Speed 0 keeps the step at (1, 0), so sine 0 and cosine 1 hold for every frame. P equals p, Q
  // is a zero, and each side is half of p plus its own dry input.
  rig.Run(inL, inR, outL, outR, 0, frames);
  nimbrel::dsp::TPhaseHalfPi split;
  // This is the same design the rig made: count 8 with 0.01f divided by 8 in long double.
  split.SetCoefficientsByTransition(8, static_cast<double>(static_cast<long double>(0.01f) / 8));
  for (int i = 0; i < frames; ++i) {
    float p, q;
    split.ProcessSample(static_cast<float>((static_cast<long double>(inL[i]) + inR[i]) * 0.5L), p, q);
    EXPECT_EQ(outL[i], static_cast<float>((static_cast<long double>(p) + inL[i]) * 0.5L));
    EXPECT_EQ(outR[i], static_cast<float>((static_cast<long double>(p) + inR[i]) * 0.5L));
  }
}

TEST(TwirlixRoutines, EmptyBlocksDoNothing) {
  TRig rig(8, 1, 7.0f);
  std::vector<float> inL = Noise(16, 7), inR = Noise(16, 8), outL(16, 42.0f), outR(16, 42.0f);
  // Five frames run first, so the LFO and the splitter phase have moved from their start before
  // the empty calls.
  rig.Run(inL, inR, outL, outR, 0, 5);
  const TLfo lfo = rig.engine.Lfo();
  const int phase = rig.engine.Splitter(0)->Phase();
  // Zero, −1 and the smallest int32 must leave the LFO, the splitter phase and the outputs
  // untouched; outputs from index 8 on keep the fill value 42.
  rig.Run(inL, inR, outL, outR, 8, 0);
  rig.Run(inL, inR, outL, outR, 8, -1);
  rig.Run(inL, inR, outL, outR, 8, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(rig.engine.Lfo().LfoSin, lfo.LfoSin);
  EXPECT_EQ(rig.engine.Lfo().LfoCos, lfo.LfoCos);
  EXPECT_EQ(rig.engine.Splitter(0)->Phase(), phase);
  for (int i = 8; i < 16; ++i)
    EXPECT_EQ(outL[i], 42.0f);
}

// A splitter's full state, to tell whether a routine ran it.
std::vector<double> StateOf(const nimbrel::dsp::TPhaseHalfPi &s) {
  // Collects the previous input, the phase, and both paths' stage inputs and outputs into one
  // vector, so two states compare with ==.
  std::vector<double> v{s.PreviousInput(), static_cast<double>(s.Phase())};
  for (int p = 0; p < 2; ++p) {
    for (double x : s.StageInputs(p))
      v.push_back(x);
    for (double x : s.StageOutputs(p))
      v.push_back(x);
  }
  return v;
}

// Every type runs the first splitter; the mono types and "special" leave the
// second one exactly as it was, the others run it too.
TEST(TwirlixRoutines, WhichTypesRunTheSecondSplitter) {
  const int frames = 300;
  std::vector<float> inL = Noise(frames, 9), inR = Noise(frames, 10), outL(frames), outR(frames);
  const struct {
    int type;
    bool runsSecond;
  } cases[] = {{1, true},  {2, true},  {3, true}, {4, true},  {5, false},
               {6, false}, {7, false}, {8, true}, {9, false}, {10, true}};
  for (const auto &c : cases) {
    // Every case starts from type 1, so both splitters carry the same history before the switch.
    TRig rig(8, 1, 3.0f);
    rig.Run(inL, inR, outL, outR, 0, 100); // "stereo a" gives both splitters some state
    const std::vector<double> first = StateOf(*rig.engine.Splitter(0));
    const std::vector<double> second = StateOf(*rig.engine.Splitter(1));
    ASSERT_TRUE(rig.control.ChangeProcessType(static_cast<float>(c.type)));
    rig.Run(inL, inR, outL, outR, 100, 200);
    EXPECT_NE(StateOf(*rig.engine.Splitter(0)), first) << "type " << c.type;
    // Type 9 runs only the first splitter, twice per frame, and types 5 to 7 run only the first as
    // well. The second splitter's state therefore stays bit-identical for them.
    EXPECT_EQ(StateOf(*rig.engine.Splitter(1)) != second, c.runsSecond) << "type " << c.type;
  }
}

// A count change clears the section states at the next block even when the
// count came back before it; the same count again keeps them.
TEST(TwirlixRoutines, CountChangesClearStateByGeneration) {
  const int frames = 400;
  std::vector<float> inL = Noise(frames, 11), inR = Noise(frames, 12);
  struct TCase {
    const char *name;
    std::vector<float> counts;
    bool cleared;
  } cases[] = {
      {"8 -> 12 -> 8", {12.0f, 8.0f}, true}, {"8 -> 8", {8.0f}, false}, {"8 -> 20 (rejected)", {20.0f}, false}};
  for (const TCase &c : cases) {
    TRig rig(8, 1, 4.0f);
    // The reference runs alongside and is cleared by hand exactly when the engine is expected to
    // clear. Its design stays at count 8 because each case ends at count 8.
    TSpinReference ref(8, 1, 4.0f);
    std::vector<float> outL(frames), outR(frames), refL(frames), refR(frames);
    rig.Run(inL, inR, outL, outR, 0, 200);
    ref.Run(inL.data(), inR.data(), refL.data(), refR.data(), 200);
    // Two accepted changes between blocks still clear the state, even though the count ends where
    // it began.
    for (float n : c.counts)
      rig.control.ChangeCoefficients(n);
    if (c.cleared) {
      ref.split1.ClearState();
      ref.split2.ClearState();
    }
    rig.Run(inL, inR, outL, outR, 200, 200);
    // The second block matches only if the engine cleared or kept its section states exactly as
    // the reference did.
    ref.Run(inL.data() + 200, inR.data() + 200, refL.data() + 200, refR.data() + 200, 200);
    for (int i = 200; i < frames; ++i) {
      ASSERT_TRUE(SameBits(outL[i], refL[i])) << c.name << " frame " << i;
      ASSERT_TRUE(SameBits(outR[i], refR[i])) << c.name << " frame " << i;
    }
  }
}

TEST(TwirlixEngine, MissingSplittersGiveSilence) {
  TRig rig(8, 2, 3.0f);
  // The outputs are prefilled with 5 so the check shows that the engine wrote zeros rather than
  // leaving the buffers alone.
  std::vector<float> inL = Noise(32, 13), outL(32, 5.0f), outR(32, 5.0f);
  float *out[2] = {outL.data(), outR.data()};
  rig.engine.DestroySplitters();
  // Both channels read the same buffer; with no splitters the input has no effect on the output.
  const float *both[2] = {inL.data(), inL.data()};
  rig.engine.ProcessBlock(both, out, 32);
  for (int i = 0; i < 32; ++i) {
    ASSERT_EQ(outL[i], 0.0f);
    ASSERT_EQ(outR[i], 0.0f);
  }
  // With no splitters the control side designs nothing and the engine stays silent.
  EXPECT_TRUE(rig.control.ChangeCoefficients(12.0f));
  std::fill(outL.begin(), outL.end(), 5.0f);
  std::fill(outR.begin(), outR.end(), 5.0f);
  rig.engine.ProcessBlock(both, out, 32);
  for (int i = 0; i < 32; ++i) {
    ASSERT_EQ(outL[i], 0.0f);
    ASSERT_EQ(outR[i], 0.0f);
  }
}

} // namespace

} // namespace nimbrel::test
