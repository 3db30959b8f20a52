/*
 * Generates test audio into per-channel buffers. One function builds a stereo signal: a tone pair
 * in the first half and an exponential sweep in the second, each with raised-cosine fades at its
 * edges and the right channel in quadrature. The other builds a plain sine copied to every
 * channel. Both turn seconds into a frame count through the same rounding and clamping helper.
 */
#include "host/vsthost/TestSignal.h"

#include <algorithm>
#include <cmath>

namespace nimbrel::vsthost {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

double Fade(long i, long n, long fade) {
  if (fade <= 0)
    return 1.0;
  // Distance to the nearer end of the n frames. With fade 441 (10 ms at 44.1 kHz), frame 0 gets
  // gain 0, frame 220 about 0.5, and any frame at least 441 from both ends gets 1.
  const long edge = std::min(i, n - 1 - i);
  return edge >= fade ? 1.0 : 0.5 - 0.5 * std::cos(M_PI * static_cast<double>(edge) / static_cast<double>(fade));
}

int FramesFor(double rate, double seconds) {
  // Rounds to the nearest frame and clamps to the int range, so a negative or zero duration gives
  // zero frames.
  const double n = std::floor(rate * seconds + 0.5);
  return static_cast<int>(std::clamp(n, 0.0, 2147483647.0));
}

} // namespace

TAudio MakeTestSignal(double rate, double seconds) {
  TAudio audio;
  audio.rate = rate;
  const int frames = FramesFor(rate, seconds);
  audio.samples = host::TChannelBuffers(2, frames);
  float *left = audio.samples.Channel(0);
  float *right = audio.samples.Channel(1);
  // With an odd frame count the sweep half gets the extra frame, since it takes frames - half.
  const long half = frames / 2;
  const long fade = static_cast<long>(0.010 * rate);
  const double toneAmp = std::pow(10.0, -12.0 / 20.0);
  for (long i = 0; i < half; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double g = Fade(i, half, fade) * toneAmp;
    left[i] = static_cast<float>(g * (std::sin(kTwoPi * kTonePairLow * t) + std::sin(kTwoPi * kTonePairHigh * t)));
    right[i] = static_cast<float>(g * (-std::cos(kTwoPi * kTonePairLow * t) - std::cos(kTwoPi * kTonePairHigh * t)));
  }
  // Exponential sweep: phase = 2 pi f0 T / ln(f1/f0) (exp(t ln(f1/f0) / T) - 1).
  const long n = frames - half;
  const double f0 = kSweepStart;
  // Keeps the sweep below Nyquist: at 22050 Hz, f1 becomes 9922.5 Hz instead of 16 kHz.
  const double f1 = std::min(kSweepEnd, 0.45 * rate);
  const double duration = static_cast<double>(n) / rate;
  const double k = std::log(f1 / f0);
  const double sweepAmp = std::pow(10.0, -6.0 / 20.0);
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    // A zero-length sweep has duration 0, and the formula would divide by it, so the phase is held
    // at 0.
    const double phase = duration > 0 ? kTwoPi * f0 * duration / k * (std::exp(t * k / duration) - 1.0) : 0.0;
    const double g = Fade(i, n, fade) * sweepAmp;
    left[half + i] = static_cast<float>(g * std::sin(phase));
    right[half + i] = static_cast<float>(-g * std::cos(phase));
  }
  return audio;
}

TAudio MakeSine(double rate, double seconds, double frequency, double amplitude, int channels) {
  TAudio audio;
  audio.rate = rate;
  const int frames = FramesFor(rate, seconds);
  audio.samples = host::TChannelBuffers(channels, frames);
  for (int i = 0; i < frames; ++i) {
    const float v = static_cast<float>(amplitude * std::sin(kTwoPi * frequency * static_cast<double>(i) / rate));
    for (int c = 0; c < channels; ++c)
      audio.samples.Channel(c)[i] = v;
  }
  return audio;
}

} // namespace nimbrel::vsthost
