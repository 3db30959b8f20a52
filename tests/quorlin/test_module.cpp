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

#define NIMBREL_EXPECT_ROUTINE(meter, routine) EXPECT_EQ((meter).Routine(), routine)

TEST(QuorlinModule, CreationLeavesTheMeterClosedInPeakWithLengthFourteen) {
  TMeter meter;
  NIMBREL_EXPECT_ROUTINE(meter, kNone);
  EXPECT_FALSE(meter.Module().RMSMode());
  EXPECT_EQ(meter.Module().SmoothingLength(), 14);
  const quorlin::TIIRCoefficients k = meter.Module().IIRCoefficients();
  EXPECT_EQ(k.FIIRCoefficient, quorlin::IIRCoefficientsForLength(14).FIIRCoefficient);
  EXPECT_EQ(k.FIIRGain, quorlin::IIRCoefficientsForLength(14).FIIRGain);
  EXPECT_EQ(meter.Module().GetLevel(0), 0.0f);
  EXPECT_EQ(meter.Module().GetLevel(1), 0.0f);
  EXPECT_EQ(meter.Probe().made, 0);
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
    probe->make = failure == 0 ? TEditorProbe::TMake::kNull : failure == 1 ? TEditorProbe::TMake::kThrow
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
// level and filter state are exactly what the kernels make of that channel,
// at the smoothing length in force, from where the last block left them.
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
        EXPECT_EQ(meter.Module().IIRState(ch), state[ch]) << frames << " frames, channel " << ch;
      }
    }
    EXPECT_NE(level[0], level[1]) << "the two channels are told apart";
  }
}

TEST(QuorlinModule, LevelsFreezeWhileClosedAndDecayFromThereOnReopening) {
  TMeter meter;
  ASSERT_TRUE(meter.OpenEditor());
  meter.Feed(0.5f, 100);
  meter.Feed(0.0f, 1000);
  meter.SetMode(1.0f);
  meter.Feed(0.25f, 1000);
  const float peak = meter.Module().GetLevel(0);
  const float smoothed = meter.Module().IIRState(0);
  meter.CloseEditor();
  meter.Feed(1.0f, 5000);
  meter.SetMode(0.0f);
  EXPECT_EQ(meter.Module().GetLevel(0), peak);
  EXPECT_EQ(meter.Module().IIRState(0), smoothed);
  ASSERT_TRUE(meter.OpenEditor());
  EXPECT_EQ(meter.Module().GetLevel(0), peak);
  meter.Feed(0.0f, 1);
  EXPECT_EQ(meter.Module().GetLevel(0), static_cast<float>(peak * 0.99999L));
}

TEST(QuorlinModule, BadIndicesAndLengthsAreIgnored) {
  TMeter meter;
  ASSERT_TRUE(meter.OpenEditor());
  meter.Feed(0.5f, 10);
  for (std::int32_t index : {-1, 2, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()})
    EXPECT_EQ(meter.Module().GetLevel(index), 0.0f) << index;
  const quorlin::TIIRCoefficients before = meter.Module().IIRCoefficients();
  for (std::int32_t length : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    meter.Module().SetSmoothingLength(length);
    EXPECT_EQ(meter.Module().SmoothingLength(), 14);
    EXPECT_EQ(meter.Module().IIRCoefficients().FIIRCoefficient, before.FIIRCoefficient);
  }
  meter.Module().SetSmoothingLength(1); // no smoothing: the filter follows the input
  EXPECT_EQ(meter.Module().IIRCoefficients().FIIRGain, 1.0f);
  meter.SetMode(1.0f);
  meter.Feed(0.3f, 1);
  EXPECT_EQ(meter.Module().IIRState(0), 0.3f);
}

} // namespace

} // namespace nimbrel::test
