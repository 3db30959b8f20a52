#pragma once
// Test signals shared by the tests, benchmarks and fuzz targets: one seeded,
// reproducible noise source, and one table of the awkward sample values a host
// may hand over (NaNs, infinities, denormals, signed zeros, huge values), each
// with a name for test output; and the bit-for-bit comparison they call for.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

namespace nimbrel::test {

// Uniform noise in [-amplitude, amplitude) from a 32-bit linear congruential
// generator; the same seed gives the same samples on every platform and build.
// The seed is spread first, so that neighbouring seeds give unrelated streams.
// Only what the sequence is fit for: tests and benchmarks, not statistics.
class TNoise {
public:
  explicit TNoise(std::uint32_t seed, float amplitude = 1.0f)
      : state_(seed * 2654435761u + 12345u), amplitude_(amplitude) {}

  // The next sample. Every value is a multiple of 2^-23 before the scaling.
  float Next() { return amplitude_ * (static_cast<float>(Step() >> 8) / 8388608.0f - 1.0f); }

  // The next value in [low, high), for parameter values and the like.
  float Between(float low, float high) {
    return low + (high - low) * (static_cast<float>(Step() >> 8) / 16777216.0f);
  }

  // The next index in [0, count); count > 0. Taken from the high bits, the
  // generator's good ones.
  std::uint32_t Below(std::uint32_t count) {
    return static_cast<std::uint32_t>((std::uint64_t{Step()} * count) >> 32);
  }

private:
  std::uint32_t Step() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_;
  }

  std::uint32_t state_;
  float amplitude_;
};

// `frames` samples of TNoise(seed, amplitude).
inline std::vector<float> Noise(std::size_t frames, std::uint32_t seed, float amplitude = 1.0f) {
  TNoise noise(seed, amplitude);
  std::vector<float> v(frames);
  for (float &s : v)
    s = noise.Next();
  return v;
}

// Noise, a tone pair and a short burst of loud samples on two channels:
// enough to tell two processing routes apart in every process type (the
// editions' bit-identity tests run it through both).
struct TStereoSignal {
  std::vector<float> left, right;
};
inline TStereoSignal MixedStereoSignal(int frames) {
  TStereoSignal s;
  TNoise noise(7, 0.3f);
  for (int i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i);
    s.left.push_back(noise.Next() + 0.4f * std::sin(t * 0.031f));
    s.right.push_back(noise.Next() - 0.3f * std::sin(t * 0.0071f) + (i % 5000 < 20 ? 0.9f : 0.0f));
  }
  return s;
}

// One awkward sample value, kept as its bits: a signalling NaN passed around as
// a float may come back quiet (the x87 unit quiets it on a load), so code that
// needs the exact bits copies them with Store.
struct TAwkwardSample {
  const char *name;
  std::uint32_t bits;

  float Value() const { return std::bit_cast<float>(bits); }
  bool IsFinite() const { return (bits & 0x7f800000u) != 0x7f800000u; }
  void Store(float *to) const { std::memcpy(to, &bits, sizeof bits); }
};

// Printed by its name in GoogleTest output.
inline std::ostream &operator<<(std::ostream &out, const TAwkwardSample &s) { return out << s.name; }

namespace signals_detail {
constexpr std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }
} // namespace signals_detail

// The values a hostile or broken host may put into a block, non-finite ones first.
inline constexpr TAwkwardSample kAwkwardSamples[] = {
    {"quiet NaN", 0x7fc00000u},
    {"negative quiet NaN", 0xffc00000u},
    {"negative quiet NaN with payload", 0xffc00001u},
    {"signalling NaN", 0x7fa5a5a5u},
    {"signalling NaN with low payload", 0x7f800001u},
    {"negative signalling NaN", 0xff80deadu},
    {"infinity", 0x7f800000u},
    {"negative infinity", 0xff800000u},
    {"largest float", 0x7f7fffffu},
    {"negative largest float", 0xff7fffffu},
    {"huge (1e30)", signals_detail::Bits(1e30f)},
    {"negative huge (-1e30)", signals_detail::Bits(-1e30f)},
    {"over full scale (-3.5)", signals_detail::Bits(-3.5f)},
    {"full scale (1)", signals_detail::Bits(1.0f)},
    {"smallest normal", 0x00800000u},
    {"negative smallest normal", 0x80800000u},
    {"largest denormal", 0x007fffffu},
    {"negative largest denormal", 0x807fffffu},
    {"negative half the smallest normal", 0x80400000u},
    {"denormal (1e-40)", signals_detail::Bits(1e-40f)},
    {"smallest denormal", 0x00000001u},
    {"negative smallest denormal", 0x80000001u},
    {"zero", 0x00000000u},
    {"negative zero", 0x80000000u},
};

// The NaNs and infinities of the table.
inline std::vector<TAwkwardSample> NonFiniteSamples() {
  std::vector<TAwkwardSample> out;
  for (const TAwkwardSample &s : kAwkwardSamples)
    if (!s.IsFinite())
      out.push_back(s);
  return out;
}

// Their values, written bit for bit.
inline std::vector<float> NonFiniteValues() {
  std::vector<float> out;
  for (const TAwkwardSample &s : NonFiniteSamples())
    s.Store(&out.emplace_back());
  return out;
}

// Noise with the table's values in turn at every `every`-th sample (from the
// first), written bit for bit.
inline std::vector<float> AwkwardNoise(std::size_t frames, std::uint32_t seed, std::size_t every,
                                       float amplitude = 1.0f) {
  std::vector<float> v = Noise(frames, seed, amplitude);
  for (std::size_t i = 0, k = 0; i < frames; i += every, ++k)
    kAwkwardSamples[k % std::size(kAwkwardSamples)].Store(&v[i]);
  return v;
}

// Whether n samples have the same bits (NaNs with their payloads, signed zeros).
inline bool SameBits(const float *a, const float *b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(float)) == 0;
}
inline bool SameBits(const std::vector<float> &a, const std::vector<float> &b) {
  return a.size() == b.size() && SameBits(a.data(), b.data(), a.size());
}
inline bool SameBits(const TStereoSignal &a, const TStereoSignal &b) {
  return SameBits(a.left, b.left) && SameBits(a.right, b.right);
}
// Whether the left channel holds nothing but zeros (a render that made no sound).
inline bool LeftSilent(const TStereoSignal &s) {
  for (float x : s.left)
    if (x != 0.0f)
      return false;
  return true;
}

} // namespace nimbrel::test
