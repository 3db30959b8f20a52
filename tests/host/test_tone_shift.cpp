// The tone-shift measurement against synthetic outputs with known content.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "host/vsthost/ToneShift.h"

namespace nimbrel::test {

namespace {

constexpr double kRate = 44100;
constexpr double kTone = 1000;

struct TComponent {
  double offsetHz;
  double amplitude;
};

// Sums one sine per component at kTone plus its offset, all with the same 0.3 phase, sampled at
// kRate; 12 seconds gives 529200 samples.
std::vector<float> Synthesize(double seconds, std::initializer_list<TComponent> parts) {
  std::vector<float> x(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < x.size(); ++i) {
    double v = 0;
    for (const auto &p : parts)
      v += p.amplitude * std::sin(2 * M_PI * (kTone + p.offsetHz) * i / kRate + 0.3);
    x[i] = static_cast<float>(v);
  }
  return x;
}

struct TShiftCase {
  double shift;
  double wet;
};

class HostToneShiftCases : public ::testing::TestWithParam<TShiftCase> {};

TEST_P(HostToneShiftCases, FindsTheMovedToneBesideTheDryOne) {
  // Each case mixes the dry tone at 0.25 with a wet tone moved by `shift`.
  const auto [shift, wet] = GetParam();
  const auto x = Synthesize(12.0, {{0.0, 0.25}, {shift, wet}});
  const auto r = vsthost::MeasureToneShift(x.data(), x.size(), kRate, kTone, 0.5);
  ASSERT_TRUE(r.found);
  EXPECT_NEAR(r.offsetHz, shift, 0.005);
  // The amplitude is expected relative to the last argument, 0.5, so a wet level of 0.25 must read
  // as 0.5 and a wet level of 0.05 as 0.1.
  EXPECT_NEAR(r.amplitude, wet / 0.5, 0.02);
}

// The offsets cover both signs, from about a third of a hertz up to 13 Hz, with wet levels down to
// 0.05.
INSTANTIATE_TEST_SUITE_P(Shifts, HostToneShiftCases,
                         ::testing::Values(TShiftCase{0.351, 0.25}, TShiftCase{-0.351, 0.25}, TShiftCase{0.93, 0.1},
                                           TShiftCase{-1.234, 0.25}, TShiftCase{5.5, 0.05}, TShiftCase{-13.0, 0.25}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(HostToneShift, PicksTheStrongerOfTwoSidebands) {
  // The -0.57 Hz sideband at 0.2 outweighs the +0.57 Hz one at 0.1, so its offset is the one that
  // must be reported.
  const auto x = Synthesize(12.0, {{0.0, 0.25}, {0.57, 0.1}, {-0.57, 0.2}});
  const auto r = vsthost::MeasureToneShift(x.data(), x.size(), kRate, kTone, 0.5);
  ASSERT_TRUE(r.found);
  EXPECT_NEAR(r.offsetHz, -0.57, 0.005);
}

TEST(HostToneShift, AnUnmovedToneIsNotAShift) {
  // Energy at the reference frequency alone must not count as a shift.
  const auto x = Synthesize(12.0, {{0.0, 0.5}});
  EXPECT_FALSE(vsthost::MeasureToneShift(x.data(), x.size(), kRate, kTone, 0.5).found);
}

TEST(HostToneShift, TooShortOrEmptyInputMeasuresNothing) {
  // 0.2 seconds is 8820 samples, which is expected to be too short to measure; a null pointer with
  // zero length must also report nothing found instead of failing.
  const auto x = Synthesize(0.2, {{1.0, 0.5}});
  EXPECT_FALSE(vsthost::MeasureToneShift(x.data(), x.size(), kRate, kTone, 0.5).found);
  EXPECT_FALSE(vsthost::MeasureToneShift(nullptr, 0, kRate, kTone, 0.5).found);
}

} // namespace

} // namespace nimbrel::test
