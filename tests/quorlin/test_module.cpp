// The meter module driven through its effect record with a test editor window:
// routine selection, measuring, levels across editor sessions, and the host
// notices of Mode changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "MeterFixture.h"
#include "quorlin/Measuring.h"
#include "quorlin/QuorlinModule.h"
#include "tests/support/Signals.h"

namespace nimbrel::test {

namespace {

using quorlin::TPMModule;
using quorlin_test::TEditorProbe;
using quorlin_test::TMeter;

constexpr quorlin::TMeterRoutine kNone = quorlin::TMeterRoutine::kNone;
constexpr quorlin::TMeterRoutine kPeak = quorlin::TMeterRoutine::kPeak;
constexpr quorlin::TMeterRoutine kIIR = quorlin::TMeterRoutine::kIIR;

// Which routine runs is seen from outside (TMeter::ProbeRoutine), which moves
// the levels; the tests of exact levels below make no probe.
#define NIMBREL_EXPECT_ROUTINE(meter, routine) EXPECT_EQ((meter).ProbeRoutine(), routine)

// Feeds `frames` frames of `value` one frame a block, and expects each level
// to be, frame by frame, what the smoothed follower makes of it at `k` from
// `state` and `level` (which it advances).
void ExpectSmoothedFrames(TMeter &meter, float value, int frames, quorlin::TIIRCoefficients k, float &state,
                          float &level) {
  for (int i = 0; i < frames; ++i) {
    meter.Feed(value, 1);
    quorlin::FollowSmoothedPeakBlock(&value, 1, k, state, level);
    ASSERT_EQ(meter.Module().GetLevel(0), level) << "frame " << i << " of " << value;
    ASSERT_EQ(meter.Module().GetLevel(1), level) << "frame " << i << " of " << value;
  }
}

TEST(QuorlinModule, CreationLeavesTheMeterClosedInPeakWithLengthFourteen) {
  {
    TMeter meter;
    EXPECT_EQ(meter.Module().GetLevel(0), 0.0f);
    EXPECT_EQ(meter.Module().GetLevel(1), 0.0f);
    EXPECT_FALSE(meter.Module().RMSMode());
    EXPECT_EQ(meter.Effect()->getParameter(meter.Effect(), quorlin::kParamMode), 0.0f);
    EXPECT_EQ(meter.Probe().made, 0);
    NIMBREL_EXPECT_ROUTINE(meter, kNone);
    ASSERT_TRUE(meter.OpenEditor());
    NIMBREL_EXPECT_ROUTINE(meter, kPeak);
  }
  // The smoothing coefficients in force from the start are length 14's: the
  // first RMS frames rise exactly as the kernel's filter at 14 rises, not as
  // its neighbours'.
  TMeter meter;
  meter.SetMode(1.0f);
  ASSERT_TRUE(meter.OpenEditor());
  float state = 0.0f, level = 0.0f;
  ExpectSmoothedFrames(meter, 0.7f, 40, quorlin::IIRCoefficientsForLength(14), state, level);
  ASSERT_NE(quorlin::IIRCoefficientsForLength(13).FIIRGain, quorlin::IIRCoefficientsForLength(14).FIIRGain);
}

TEST(QuorlinModule, ModeChangesWithoutAnEditorKeepTheCopyOnlyRoutine) {
  TMeter meter;
  for (float v : {1.0f, 0.5f, 0.0f, 0.75f}) {
    meter.SetMode(v);
    NIMBREL_EXPECT_ROUTINE(meter, kNone);
    EXPECT_EQ(meter.Module().RMSMode(), v >= 0.5f) << v;
  }
  meter.Dispatch(vst2::effSetProgram, 0, 0); // the current program: nothing changes
  EXPECT_TRUE(meter.Module().RMSMode());
  NIMBREL_EXPECT_ROUTINE(meter, kNone);
  meter.Feed(0.9f, 1024);
  EXPECT_EQ(meter.Module().GetLevel(0), 0.0f);
  EXPECT_EQ(meter.Module().GetLevel(1), 0.0f);
  // The next editor installs the routine of the mode chosen while closed.
  ASSERT_TRUE(meter.OpenEditor());
  NIMBREL_EXPECT_ROUTINE(meter, kIIR);
}

TEST(QuorlinModule, EditorSessionsSelectTheRoutineByMode) {
  TMeter meter;
  ASSERT_TRUE(meter.OpenEditor());
  NIMBREL_EXPECT_ROUTINE(meter, kPeak);
  EXPECT_EQ(meter.Probe().module, &meter.Module());
  struct TStep {
    float mode;
    quorlin::TMeterRoutine routine;
  } steps[] = {{0.5f, kIIR}, {0.4999f, kPeak}, {1.0f, kIIR}, {1.0f, kIIR}, {0.0f, kPeak}};
  for (const TStep &s : steps) {
    meter.SetMode(s.mode);
    NIMBREL_EXPECT_ROUTINE(meter, s.routine);
  }
  meter.CloseEditor();
  NIMBREL_EXPECT_ROUTINE(meter, kNone);
  EXPECT_EQ(meter.Probe().alive, 0);
  // The editor itself changes Mode through the framework's automated path.
  ASSERT_TRUE(meter.OpenEditor());
  meter.Module().SetParameterAutomated(0, 1.0f);
  NIMBREL_EXPECT_ROUTINE(meter, kIIR);
  meter.CloseEditor();
  NIMBREL_EXPECT_ROUTINE(meter, kNone);
  ASSERT_TRUE(meter.OpenEditor());
  NIMBREL_EXPECT_ROUTINE(meter, kIIR);
}

TEST(QuorlinModule, EditorModeChangesReachTheHostAsAutomation) {
  TMeter meter;
  ASSERT_TRUE(meter.OpenEditor());
  meter.HostCalls().Clear();
  meter.Module().SetParameterAutomated(0, 1.0f); // an RMS press
  meter.Module().SetParameterAutomated(0, 0.0f); // a Peak press
  const auto notices = meter.HostCalls().Records(vst2::audioMasterAutomate);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].index, 0);
  EXPECT_EQ(notices[0].opt, 1.0f);
  EXPECT_EQ(notices[1].opt, 0.0f);
  EXPECT_EQ(meter.Effect()->getParameter(meter.Effect(), 0), 0.0f);
}

TEST(QuorlinModule, EditorsThatCannotBeMadeOrPlacedLeaveTheMeterClosed) {
  for (auto failure : {0, 1, 2}) {
    auto probe = std::make_shared<TEditorProbe>();
    probe->make = failure == 0   ? TEditorProbe::TMake::kNull
                  : failure == 1 ? TEditorProbe::TMake::kThrow
                                 : TEditorProbe::TMake::kWindow;
    probe->attach = failure != 2;
    TMeter meter(probe);
    meter.SetMode(1.0f);
    EXPECT_FALSE(meter.OpenEditor()) << failure;
    EXPECT_EQ(probe->made, 1);
    EXPECT_EQ(probe->alive, 0);
    NIMBREL_EXPECT_ROUTINE(meter, kNone);
    EXPECT_EQ(meter.Module().EditorForm(), nullptr);
  }
}

TEST(QuorlinModule, ClosingWithoutAnEditorDoesNoHarm) {
  TMeter meter;
  EXPECT_EQ(meter.Dispatch(vst2::effEditClose), 0);
  meter.Module().VST2ModuleEditClose(meter.Module()); // the handler itself, no form held
  NIMBREL_EXPECT_ROUTINE(meter, kNone);
  ASSERT_TRUE(meter.OpenEditor());
  meter.CloseEditor();
  meter.CloseEditor();
  NIMBREL_EXPECT_ROUTINE(meter, kNone);
  ASSERT_TRUE(meter.OpenEditor());
  NIMBREL_EXPECT_ROUTINE(meter, kPeak);
}

// What each routine does with the levels is the kernels' (test_measuring.cpp):
// through the record, in blocks of every size a host gives and over awkward
// samples (NaN, infinities, subnormals, the largest floats), each channel's
// level is exactly what the kernels make of that channel, at the smoothing
// length in force, from where the last block left it and its filter state.
// (The filter states themselves, compared directly, are the engine's test:
// test_meter_engine.cpp.)
TEST(QuorlinModule, RoutinesFollowWhatTheKernelsFollow) {
  struct TCase {
    float mode;
    std::int32_t length;
  } const cases[] = {{0.0f, 14}, {1.0f, 14}, {1.0f, 1}, {1.0f, 3000}};
  for (const TCase &c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", length " + std::to_string(c.length));
    TMeter meter;
    meter.Module().SetSmoothingLength(c.length);
    meter.SetMode(c.mode);
    ASSERT_TRUE(meter.OpenEditor());
    const quorlin::TIIRCoefficients k = quorlin::IIRCoefficientsForLength(c.length);
    float level[2] = {0.0f, 0.0f}, state[2] = {0.0f, 0.0f};
    std::uint32_t seed = 7;
    for (std::int32_t frames : {1, 2, 3, 64, 511, 4097, 1}) {
      std::vector<float> in[2] = {AwkwardNoise(static_cast<std::size_t>(frames), ++seed, 5),
                                  AwkwardNoise(static_cast<std::size_t>(frames), ++seed, 3)};
      std::vector<float> out0(in[0].size()), out1(in[1].size());
      meter.Process(in[0].data(), in[1].data(), out0.data(), out1.data(), frames);
      for (int ch : {0, 1}) {
        if (c.mode < 0.5f)
          level[ch] = quorlin::FollowPeakBlock(in[ch].data(), frames, level[ch]);
        else
          quorlin::FollowSmoothedPeakBlock(in[ch].data(), frames, k, state[ch], level[ch]);
        EXPECT_EQ(meter.Module().GetLevel(ch), level[ch]) << frames << " frames, channel " << ch;
      }
    }
    EXPECT_NE(level[0], level[1]) << "the two channels are told apart";
    if (c.mode < 0.5f)
      continue;
    // A filter state gone astray shows in the level once the smoothed signal
    // rises above it: a steady climb, frame by frame, on both channels.
    for (int i = 0; i < 64; ++i) {
      float frame[2] = {4.0f + static_cast<float>(i), 3.0f + static_cast<float>(i)};
      float out[2];
      meter.Process(&frame[0], &frame[1], &out[0], &out[1], 1);
      for (int ch : {0, 1}) {
        quorlin::FollowSmoothedPeakBlock(&frame[ch], 1, k, state[ch], level[ch]);
        ASSERT_EQ(meter.Module().GetLevel(ch), level[ch]) << "climb frame " << i << ", channel " << ch;
      }
    }
  }
}

// The filter state is seen through the level (ExpectSmoothedFrames): the
// test follows level and state with the kernels from the start, so a state the
// closed spell moved would show when the smoothed signal climbs again.
TEST(QuorlinModule, LevelsFreezeWhileClosedAndDecayFromThereOnReopening) {
  const quorlin::TIIRCoefficients k = quorlin::IIRCoefficientsForLength(14);
  TMeter meter;
  ASSERT_TRUE(meter.OpenEditor());
  meter.Feed(0.5f, 100);
  meter.Feed(0.0f, 1000);
  const std::vector<float> half(100, 0.5f), silence(1000, 0.0f);
  float level = quorlin::FollowPeakBlock(half.data(), 100, 0.0f), state = 0.0f;
  level = quorlin::FollowPeakBlock(silence.data(), 1000, level);
  ASSERT_EQ(meter.Module().GetLevel(0), level);
  meter.SetMode(1.0f);
  ExpectSmoothedFrames(meter, 0.25f, 1000, k, state, level);
  const float peak = meter.Module().GetLevel(0);
  meter.CloseEditor();
  meter.Feed(1.0f, 5000);
  meter.SetMode(0.0f);
  EXPECT_EQ(meter.Module().GetLevel(0), peak);
  ASSERT_TRUE(meter.OpenEditor());
  EXPECT_EQ(meter.Module().GetLevel(0), peak);
  meter.Feed(0.0f, 1);
  EXPECT_EQ(meter.Module().GetLevel(0), static_cast<float>(peak * 0.99999L));
  level = meter.Module().GetLevel(0);
  // Back in RMS, the filter carries on from the state it had at closing, not
  // from one the 5000 closed frames of 1.0 would have left (about 1.0).
  meter.SetMode(1.0f);
  ExpectSmoothedFrames(meter, 0.6f, 200, k, state, level);
}

TEST(QuorlinModule, BadIndicesAndLengthsAreIgnored) {
  TMeter meter;
  ASSERT_TRUE(meter.OpenEditor());
  meter.Feed(0.5f, 10);
  for (std::int32_t index :
       {-1, 2, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()})
    EXPECT_EQ(meter.Module().GetLevel(index), 0.0f) << index;
  // Refused lengths leave length 14's coefficients in force: the smoothed
  // climb (from state 0, the meter never ran in RMS) is length 14's.
  for (std::int32_t length : {0, -1, std::numeric_limits<std::int32_t>::min()})
    meter.Module().SetSmoothingLength(length);
  meter.SetMode(1.0f);
  float state = 0.0f, level = meter.Module().GetLevel(0);
  ExpectSmoothedFrames(meter, 0.9f, 30, quorlin::IIRCoefficientsForLength(14), state, level);
  // Length 1, no smoothing: gain 1 and feedback 0, the filter follows the
  // input exactly, so a value above the level becomes the level as it is.
  meter.Module().SetSmoothingLength(1);
  meter.Feed(0.95f, 1);
  EXPECT_EQ(meter.Module().GetLevel(0), 0.95f);
  meter.Feed(2.5f, 1);
  EXPECT_EQ(meter.Module().GetLevel(0), 2.5f);
  EXPECT_EQ(meter.Module().GetLevel(1), 2.5f);
}

} // namespace

} // namespace nimbrel::test
