/*
 * Turns parameter values into the master copy of the engine settings and publishes the whole copy
 * after each accepted change. A count or TBW change designs one coefficient set and copies it into
 * each present splitter's design, bumping generation counters that the audio side compares to
 * decide what to install. Process type and LFO step go straight into the master copy. A rejected
 * value returns nothing and leaves the master copy as it was.
 */
#include "twirlix/SpinControl.h"

#include <algorithm>
#include <cmath>

#include "core/Extended.h"
#include "core/FpuGuard.h"
#include "dsp/PolyPhaseIIR2Designer.h"
#include "twirlix/Lfo.h"
#include "twirlix/WholeNumber.h"

namespace nimbrel::twirlix {
bool AcceptedCoefficientCount(std::int32_t n) { return (n >= 1 && n <= 16) || n == 24 || n == 32; }

void TSpinControl::Publish() { engine_.Exchange().Publish(master_); }

// One design, copied into the master copy of every present splitter (the
// twins take identical coefficients); a design the designer refuses leaves
// every set as it was.
void TSpinControl::Design(std::int32_t count, double transition) {
  if (!engine_.HasSplitter(0) && !engine_.HasSplitter(1))
    return;
  nimbrel::TPrecisionGuard precision;
  double coefficients[kMaxCoefficients];
  // A refusal returns before the master copy is touched, so the caller's Publish sends the
  // unchanged settings.
  if (!nimbrel::dsp::TPolyphaseIir2Designer::DesignCoefficients(coefficients, count, transition))
    return;
  for (int k = 0; k < 2; ++k) {
    if (!engine_.HasSplitter(k))
      continue;
    TSplitterDesign &design = master_.splitter[k];
    std::copy(coefficients, coefficients + count, design.coefficients);
    // The clear generation moves only when the count changes; the engine clears the splitter's
    // sections when it sees a new one.
    if (design.count != count)
      ++design.clearGeneration;
    design.count = count;
    // Moves on every design, even one with unchanged coefficients, so the engine always installs
    // it.
    ++design.designGeneration;
  }
}

std::optional<std::int32_t> TSpinControl::ChangeCoefficients(float value) {
  const std::optional<std::int32_t> n = RoundedWithin(value, 1, kMaxCoefficients);
  if (!n || !AcceptedCoefficientCount(*n))
    return std::nullopt;
  nimbrel::TPrecisionGuard precision;
  // The transition is shared across the count: TBW 0.01 with n = 4 gives 0.0025.
  const double transition = static_cast<double>(nimbrel::extended(transitionBandwidth_) / *n);
  Design(*n, transition);
  Publish();
  return n;
}

std::optional<std::int32_t> TSpinControl::ChangeProcessType(float value) {
  const std::optional<std::int32_t> m = RoundedWithin(value, kFirstProcessType, kLastProcessType);
  if (!m)
    return std::nullopt;
  master_.processType = *m;
  Publish();
  return m;
}

std::optional<float> TSpinControl::SetLfoSpeed(float x, float sampleRate) {
  if (!std::isfinite(x))
    return std::nullopt;
  nimbrel::TPrecisionGuard precision;
  const float f = LfoFrequency(x);
  if (!std::isfinite(f))
    return std::nullopt;
  // The frequency is returned even when the step was refused, so the editor still shows it.
  if (LfoStepFor(f, sampleRate, master_.lfoStep))
    Publish();
  return f;
}

bool TSpinControl::ChangeTransitionBandwidth(float value, float storedCoefficients) {
  // Written as a negation so that NaN, which fails every comparison, is rejected too.
  if (!(value > 0.0f && value < 0.5f && value != transitionBandwidth_))
    return false;
  transitionBandwidth_ = value;
  if (const std::optional<std::int32_t> n = RoundedWithin(storedCoefficients, 1, kMaxCoefficients)) {
    nimbrel::TPrecisionGuard precision;
    const double transition = static_cast<double>(nimbrel::extended(transitionBandwidth_) / *n);
    Design(*n, transition);
    Publish();
  }
  return true;
}

void TSpinControl::ResetLfo() {
  master_.lfoStep = TLfoStep{};
  // The matching step goes out first; the engine's own step and rotator are reset after it.
  Publish();
  engine_.ResetLfo();
}

} // namespace nimbrel::twirlix
