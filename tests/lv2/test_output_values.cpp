// Quorlin's LV2 edition reports its two levels in dB on its output control
// ports, whether or not an editor is open (none is, here): after each run()
// the ports hold 20 x log10 of the level the meter's own kernels give for the
// signal so far, in the mode the Mode port says, within the ports' range
// (the floor for silence); samples that are no number never make a port one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "quorlin/LevelFunctions.h"
#include "quorlin/Measuring.h"
#include "quorlin/QuorlinModule.h"
#include "tests/lv2/LilvHost.h"
#include "tests/support/Signals.h"

namespace nimbrel::test {

namespace {

struct TCase {
  const char *name;
  float mode;                          // 0 Peak, 1 RMS
  float leftAmplitude, rightAmplitude; // of seeded noise; 0: silence
  bool withNaNs;
  friend void PrintTo(const TCase &c, std::ostream *out) { *out << c.name; }
};

// The port's value for a level: the meter's dB, kept to the ports' range.
float PortValueFor(float level) {
  if (!(level > 0.0f))
    return quorlin::kLevelFloorDB;
  const float dB = static_cast<float>(quorlin::AmpToDB(level));
  return std::fmin(std::fmax(dB, quorlin::kLevelFloorDB), quorlin::kLevelCeilingDB);
}

// The level the kernels follow over `samples` from silence.
float KernelLevel(const std::vector<float> &samples, bool rms) {
  float level = 0.0f, state = 0.0f;
  const auto n = static_cast<std::int32_t>(samples.size());
  if (rms)
    quorlin::FollowSmoothedPeakBlock(
        samples.data(), n, quorlin::IIRCoefficientsForLength(quorlin::kDefaultSmoothingLength), state, level);
  else
    level = quorlin::FollowPeakBlock(samples.data(), n, level);
  return level;
}

class Lv2OutputValues : public testing::TestWithParam<TCase> {};

INSTANTIATE_TEST_SUITE_P(Signals, Lv2OutputValues,
                         testing::Values(TCase{"PeakOfNoise", 0, 0.5f, 0.125f, false},
                                         TCase{"RmsOfNoise", 1, 0.5f, 0.125f, false},
                                         TCase{"SilenceIsTheFloor", 0, 0.0f, 0.0f, false},
                                         TCase{"LoudIsTheCeiling", 0, 8.0f, 1.0f, false},
                                         TCase{"NaNsAreNoLevel", 1, 0.25f, 0.5f, true}),
                         [](const testing::TestParamInfo<TCase> &info) { return std::string(info.param.name); });

TEST_P(Lv2OutputValues, ThePortsHoldTheLevelsInDecibels) {
  const TCase &c = GetParam();
  lv2test::TWorld world;
  lv2test::TInstance instance(world, lv2test::kQuorlinUri, 44100.0);
  instance.Control("mode") = c.mode;
  instance.Activate();
  std::vector<float> left = Noise(3001, 7, c.leftAmplitude), right = Noise(3001, 8, c.rightAmplitude);
  if (c.withNaNs)
    for (std::size_t i = 0; i < left.size(); i += 97)
      left[i] = right[i] = std::nanf("");
  std::vector<float> outLeft, outRight;
  instance.Render(left, right, 256, outLeft, outRight);

  ASSERT_EQ(outLeft.size(), left.size());
  EXPECT_EQ(std::memcmp(outLeft.data(), left.data(), left.size() * sizeof(float)), 0) << "the audio passes unchanged";
  EXPECT_EQ(std::memcmp(outRight.data(), right.data(), right.size() * sizeof(float)), 0);
  const float leftPort = instance.Control("left_level"), rightPort = instance.Control("right_level");
  EXPECT_EQ(leftPort, PortValueFor(KernelLevel(left, c.mode >= 0.5f)));
  EXPECT_EQ(rightPort, PortValueFor(KernelLevel(right, c.mode >= 0.5f)));
  for (const float port : {leftPort, rightPort}) {
    EXPECT_GE(port, quorlin::kLevelFloorDB);
    EXPECT_LE(port, quorlin::kLevelCeilingDB);
  }
}

} // namespace

} // namespace nimbrel::test
