/*
 * Computes the spin effect one frame at a time as a reference for bit-for-bit comparison. Each
 * frame turns a sine/cosine rotator by a fixed step, feeds the input mix chosen by the process
 * type through one or two phase splitters, scales their p and q outputs by the rotator and mixes
 * them with the dry input. Design sets both splitters from a count and a transition bandwidth, and
 * Speed sets the rotator step. Run keeps splitter and rotator state between calls, so blocks of
 * any size give the same output as one long call. The fields are public so tests can clear
 * splitters, change the type or compare the rotator.
 */
#pragma once
// An independent, deliberately plain model of the spin processing written from
// the formulas: one loop with a switch on the process type per frame, every
// rounding point spelled out as a cast. It uses the real phase splitter, so a
// comparison with the plug-in checks the engine's LFO, routing, modulation and
// mixes bit for bit.
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/PhaseHalfPi.h"

namespace nimbrel::test {

namespace spintest {

using ld = long double;

struct TSpinReference {
  nimbrel::dsp::TPhaseHalfPi split1, split2;
  // The step starts as a zero-angle turn (1, 0) and the rotator at sine 0, cosine 1, so until
  // Speed is called the LFO stands still.
  double stepCos = 1.0, stepSin = 0.0;
  double lfoSin = 0.0, lfoCos = 1.0;
  // Process types run from 1 to 10. Any other value matches no case in either switch in Run, so
  // zeros are written while the rotator still turns.
  int type = 5;

  TSpinReference() = default;
  // Designed for `count` at TBW 0.01, process type `type`, LFO speed `speed` at 44100 Hz.
  TSpinReference(int count, int processType, float speed, float sampleRate = 44100.0f) : type(processType) {
    Design(count, 0.01f);
    Speed(speed, sampleRate);
  }

  void Design(int count, float tbw) {
    // The per-stage transition is tbw divided by count in long double, rounded once to double;
    // count 8 at 0.01f gives about 0.00125. Both splitters get the same design.
    const double t = static_cast<double>(static_cast<ld>(tbw) / count);
    split1.SetCoefficientsByTransition(count, t);
    split2.SetCoefficientsByTransition(count, t);
  }

  void Speed(float x, float sampleRate) {
    // Speed 0 gives expl(0) − 1 = 0 Hz, so w is 0 and the step is (1, 0): the rotator does not
    // move. The frequency is rounded to float before the angle per sample is formed.
    const float f = static_cast<float>((expl(0.053319013L * static_cast<ld>(x)) - 1.0L) * 13.0L);
    const double w = static_cast<double>(static_cast<ld>(f) / static_cast<ld>(sampleRate) * 2.0L *
                                         3.14159265358979323846264338327950288L);
    stepCos = static_cast<double>(cosl(static_cast<ld>(w)));
    stepSin = static_cast<double>(sinl(static_cast<ld>(w)));
  }

  // For small |x|, b is near 6 and the result near x·6/12 = x/2; for large |x| it tends to ±1 with
  // the sign of x.
  static float ClipThree(float x) {
    const float a = fabsf(x);
    const float b = static_cast<float>((3.0L + a) * a + 6.0L);
    return static_cast<float>(static_cast<ld>(x) * b / (static_cast<ld>(a) * b + 12.0L));
  }
  // For small |x| this is near x·3/6 = x/2 as well. The value is returned unrounded; the caller
  // rounds it to float.
  static ld ClipTwo(float x) {
    const ld a = fabsl(static_cast<ld>(x));
    return static_cast<ld>(x) * (3.0L + a) / ((3.0L + a) * a + 6.0L);
  }

  void Run(const float *inL, const float *inR, float *outL, float *outR, int frames) {
    for (int i = 0; i < frames; ++i) {
      const float L = inL[i], R = inR[i];
      const bool mono = type >= 5 && type <= 7;
      const ld s = lfoSin, c = lfoCos;
      // The rotator turns before the splitters run, so the first frame already uses the turned
      // angle. From (0, 1), one step gives sine −stepSin and cosine stepCos, which is why the sine
      // runs negative.
      const ld t = static_cast<ld>(stepCos) * s - static_cast<ld>(stepSin) * c;
      lfoCos = static_cast<double>(static_cast<ld>(stepSin) * s + static_cast<ld>(stepCos) * c);
      // Types 5 to 7 store the new sine rounded to float, and the next turn starts from that
      // rounded value.
      lfoSin = mono ? static_cast<double>(static_cast<float>(t)) : static_cast<double>(t);
      const ld sn = lfoSin, cn = lfoCos;

      float p1 = 0, q1 = 0, p2 = 0, q2 = 0;
      switch (type) {
      case 1:
      case 2:
      case 3:
      case 4:
        split1.ProcessSample(L, p1, q1);
        split2.ProcessSample(R, p2, q2);
        break;
      case 5:
        split1.ProcessSample(static_cast<float>((static_cast<ld>(L) + R) * 0.5L), p1, q1);
        break;
      case 6:
        split1.ProcessSample(L, p1, q1);
        break;
      case 7:
        split1.ProcessSample(R, p1, q1);
        break;
      case 8:
        split1.ProcessSample(static_cast<float>((static_cast<ld>(L) + R) * 0.5L), p1, q1);
        split2.ProcessSample(static_cast<float>((static_cast<ld>(L) - R) * 0.5L), p2, q2);
        break;
      case 9:
        split1.ProcessSample(L, p1, q1);
        // Type 9 runs the first splitter twice per frame, on L and then on the negated R, so the
        // second splitter is never advanced.
        split1.ProcessSample(-R, p2, q2);
        break;
      case 10:
        split1.ProcessSample(ClipThree(static_cast<float>(2.1L * L)), p1, q1);
        split2.ProcessSample(static_cast<float>(ClipTwo(static_cast<float>(2.2L * R))), p2, q2);
        break;
      }
      // Type 4 scales the p outputs by 1 − 2·sin², the cosine of twice the angle, rounded to
      // double. Every other type uses the cosine.
      const ld m = type == 4 ? static_cast<ld>(static_cast<double>(1.0L - 2.0L * sn * sn)) : cn;
      // Each product is rounded to float before mixing. Without these casts the sums would run in
      // long double and the comparison would fail.
      const ld P1 = static_cast<float>(p1 * m), Q1 = static_cast<float>(q1 * sn);
      const ld P2 = static_cast<float>(p2 * m), Q2 = static_cast<float>(q2 * sn);
      ld left = 0, right = 0;
      switch (type) {
      case 1:
      case 9:
        // The first chain's sum is rounded to float before the second chain's terms are added;
        // that rounding point is part of what is compared.
        left = (static_cast<float>(P1 + Q1 + L) + P2 - Q2 + R) * 0.25L;
        right = (static_cast<float>(P1 - Q1 + L) + P2 + Q2 + R) * 0.25L;
        break;
      case 2:
      case 4:
      case 8:
        left = (static_cast<float>(P1 + Q1 + L) + P2 + Q2 + R) * 0.25L;
        right = (static_cast<float>(P1 - Q1 + L) + P2 - Q2 + R) * 0.25L;
        break;
      case 3:
        left = (P1 + Q1 + L) * 0.5L;
        right = (P2 - Q2 + R) * 0.5L;
        break;
      // Type 5 mixes its one chain into both sides, each with its own dry input. Types 6 and 7 use
      // L as the dry input on both sides.
      case 5:
        left = (P1 + Q1 + L) * 0.5L;
        right = (P1 - Q1 + R) * 0.5L;
        break;
      case 6:
      case 7:
        left = (P1 + Q1 + L) * 0.5L;
        right = (P1 - Q1 + L) * 0.5L;
        break;
      case 10:
        // Type 10 crosses the dry inputs: the left output ends with R and the right output ends
        // with L.
        left = (static_cast<float>(P1 + Q1 + L) + P2 + Q2 + R) * 0.25L;
        right = (static_cast<float>(P1 - Q1 + R) + P2 - Q2 + L) * 0.25L;
        break;
      }
      outL[i] = static_cast<float>(left);
      outR[i] = static_cast<float>(right);
    }
  }
};

} // namespace spintest

} // namespace nimbrel::test
