// The meter's engine on its own, made as the module makes it (the levels and
// filter states lent by their owner, here the test): the rule that names the
// routine, the settings the control side publishes, taken up once a block,
// and what each routine leaves in the levels and the filter states, compared
// directly with the kernels, and in the outputs, bit for bit the inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quorlin/MeterEngine.h"
#include "tests/support/Signals.h"

namespace nimbrel::test {

namespace {

using quorlin::TMeterRoutine;

TEST(MeterEngine, TheRuleNamesTheRoutine) {
  EXPECT_EQ(quorlin::MeterRoutineFor(false, false), TMeterRoutine::kNone);
  EXPECT_EQ(quorlin::MeterRoutineFor(false, true), TMeterRoutine::kNone);
  EXPECT_EQ(quorlin::MeterRoutineFor(true, false), TMeterRoutine::kPeak);
  EXPECT_EQ(quorlin::MeterRoutineFor(true, true), TMeterRoutine::kIIR);
}

// A schedule of publications, each followed by blocks of awkward sizes and
// samples (NaN, infinities, subnormals, the largest floats). Levels and filter
// states are, after every block, exactly what the kernels make of it from
// where the last block left them, with the routine and length last published;
// the outputs are the inputs, in place or not.
TEST(MeterEngine, BlocksRunThePublishedRoutineOnTheLevelsAndStates) {
  quorlin::TMeterLevels levels{};
  quorlin::TMeterFilterStates states{};
  quorlin::TMeterEngine engine(levels, states);
  quorlin::TMeterControl control(engine);
  struct TStep {
    TMeterRoutine routine;
    std::int32_t length;
  } const steps[] = {{TMeterRoutine::kNone, 14},  {TMeterRoutine::kIIR, 14}, {TMeterRoutine::kPeak, 14},
                     {TMeterRoutine::kIIR, 3000}, {TMeterRoutine::kNone, 1}, {TMeterRoutine::kIIR, 1},
                     {TMeterRoutine::kIIR, 2},    {TMeterRoutine::kIIR, 14}};
  float level[2] = {0.0f, 0.0f}, state[2] = {0.0f, 0.0f};
  std::uint32_t seed = 11;
  bool inPlace = false;
  for (const TStep &s : steps) {
    SCOPED_TRACE("routine " + std::to_string(static_cast<int>(s.routine)) + ", length " + std::to_string(s.length));
    control.Publish(s.routine, s.length);
    const quorlin::TIIRCoefficients k = quorlin::IIRCoefficientsForLength(s.length);
    for (std::int32_t frames : {1, 3, 128, 513}) {
      std::vector<float> in[2] = {AwkwardNoise(static_cast<std::size_t>(frames), ++seed, 5, 2.0f),
                                  AwkwardNoise(static_cast<std::size_t>(frames), ++seed, 7)};
      std::vector<float> out[2] = {in[0], in[1]};
      if (!inPlace)
        out[0].assign(out[0].size(), 0.5f), out[1].assign(out[1].size(), 0.5f);
      const float *inputs[2] = {inPlace ? out[0].data() : in[0].data(), inPlace ? out[1].data() : in[1].data()};
      float *outputs[2] = {out[0].data(), out[1].data()};
      engine.ProcessBlock(inputs, outputs, frames);
      for (int ch : {0, 1}) {
        if (s.routine == TMeterRoutine::kPeak)
          level[ch] = quorlin::FollowPeakBlock(in[ch].data(), frames, level[ch]);
        else if (s.routine == TMeterRoutine::kIIR)
          quorlin::FollowSmoothedPeakBlock(in[ch].data(), frames, k, state[ch], level[ch]);
        const auto c = static_cast<std::size_t>(ch);
        EXPECT_EQ(levels[c].load(), level[ch]) << frames << " frames, channel " << ch;
        EXPECT_EQ(states[c], state[ch]) << frames << " frames, channel " << ch;
        EXPECT_TRUE(SameBits(out[c].data(), in[c].data(), in[c].size())) << frames << " frames, channel " << ch;
      }
      inPlace = !inPlace;
    }
  }
  EXPECT_NE(state[0], state[1]) << "the two channels are told apart";
}

// A block runs on the settings published last before it, whatever was
// published in between: the newest routine and the newest length only.
TEST(MeterEngine, OnlyTheNewestPublicationReachesTheNextBlock) {
  quorlin::TMeterLevels levels{};
  quorlin::TMeterFilterStates states{};
  quorlin::TMeterEngine engine(levels, states);
  quorlin::TMeterControl control(engine);
  control.Publish(TMeterRoutine::kPeak, 14);
  control.Publish(TMeterRoutine::kIIR, 5);
  control.Publish(TMeterRoutine::kIIR, 14);
  float in[4] = {0.5f, 0.25f, -0.75f, 0.0f}, out[2][4];
  const float *inputs[2] = {in, in};
  float *outputs[2] = {out[0], out[1]};
  engine.ProcessBlock(inputs, outputs, 4);
  float state = 0.0f, level = 0.0f;
  quorlin::FollowSmoothedPeakBlock(in, 4, quorlin::IIRCoefficientsForLength(14), state, level);
  EXPECT_EQ(states[0], state);
  EXPECT_EQ(levels[1].load(), level);
  control.Publish(TMeterRoutine::kNone, 14);
  engine.ProcessBlock(inputs, outputs, 4);
  EXPECT_EQ(states[0], state);
  EXPECT_EQ(levels[1].load(), level);
}

} // namespace

} // namespace nimbrel::test
