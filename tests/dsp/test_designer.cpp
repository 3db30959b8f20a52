// Coefficient design: the worked design points, a bit-for-bit comparison with a
// separately written evaluation of the same rounding points, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Extended.h"
#include "dsp/PolyPhaseIIR2Designer.h"

namespace nimbrel::test {

namespace {

using nimbrel::dsp::TPolyphaseIir2Designer;

std::vector<double> Design(int32_t count, double transition) {
  // Filled with a value outside any designed range, so a slot the designer leaves unwritten stands
  // out.
  std::vector<double> a(static_cast<std::size_t>(count), -7.0);
  EXPECT_TRUE(TPolyphaseIir2Designer::DesignCoefficients(a.data(), count, transition));
  return a;
}

// ---------------------------------------------------------------------------
// Reference evaluation, written out long-hand in long double. Every `double`
// local below is a rounding point; the inputs come through volatile variables so
// the compiler cannot fold the transcendental calls at compile time with an
// arithmetic that differs from the run-time library.
namespace reference {

using TLongDouble = long double;
const TLongDouble kPi = 3.14159265358979323846264338327950288L;

double Power(double q, int m) {
  // Squares of q kept in long double: q, q^2, q^4, ...; the result takes the
  // squares of the set bits of m, lowest first.
  TLongDouble squares[32];
  // squares[i] holds q to the power 2^i; for m = 6 (binary 110) the result is squares[1] times
  // squares[2], that is q^2 times q^4, rounded to double only once at the end.
  squares[0] = q;
  for (int i = 1; i < 32; ++i)
    squares[i] = squares[i - 1] * squares[i - 1];
  TLongDouble result = 1.0L;
  for (int bit = 0; bit < 31; ++bit)
    if ((m >> bit) & 1)
      result = result * squares[bit];
  return (double)result;
}

void Parameters(double t, double &k, double &q) {
  // k1 is tan((1 - 2t)pi/4), and k is its square; for t = 0.4999999 the angle is about 1.57e-7,
  // which gives k near 2.5e-14.
  double k1 = (double)tanl(((1.0L - 2.0L * (TLongDouble)t) * kPi) * 0.25L);
  k = (double)((TLongDouble)k1 * (TLongDouble)k1);
  TLongDouble base = 1.0L - (TLongDouble)k * (TLongDouble)k;
  // The zero case, reached when k is 1, sets r to 0 directly instead of taking the log of zero.
  double r = base == 0.0L ? 0.0 : (double)expl(0.25L * logl(base));
  double e = (double)((1.0L - (TLongDouble)r) * 0.5L / (1.0L + (TLongDouble)r));
  double e2 = (double)((TLongDouble)e * (TLongDouble)e);
  double e4 = (double)((TLongDouble)e2 * (TLongDouble)e2);
  // q is e(1 + 2e^4 + 15e^8 + 150e^12), rounded once; e, and with it q, is 0 when r is 1.
  q = (double)((TLongDouble)e *
               (((150.0L * (TLongDouble)e4 + 15.0L) * (TLongDouble)e4 + 2.0L) * (TLongDouble)e4 + 1.0L));
}

// Sums (-1)^j q^(j(j+1)) sin((2j+1)c pi/order), rounding each term and each partial sum to double,
// until a term is at most 1e-100. With q = 0 the second term is 0, so the sum is sin(c pi/order).
double Numerator(double q, int order, int c) {
  double sum = 0.0;
  for (int j = 0;; ++j) {
    TLongDouble sign = (j % 2 == 0) ? 1.0L : -1.0L;
    int harmonic = (2 * j + 1) * c;
    double term =
        (double)(sinl((TLongDouble)harmonic * kPi / (TLongDouble)order) * sign * (TLongDouble)Power(q, j * (j + 1)));
    sum = (double)((TLongDouble)sum + (TLongDouble)term);
    if (std::fabs(term) <= 1e-100)
      return sum;
  }
}

// Sums (-1)^j q^(j*j) cos(2jc pi/order) from j = 1 on; with q = 0 the first term is already 0, so
// the result is 0.
double Denominator(double q, int order, int c) {
  double sum = 0.0;
  for (int j = 1;; ++j) {
    TLongDouble sign = (j % 2 == 1) ? -1.0L : 1.0L;
    int harmonic = 2 * j * c;
    double term =
        (double)(cosl((TLongDouble)harmonic * kPi / (TLongDouble)order) * (TLongDouble)Power(q, j * j) * sign);
    sum = (double)((TLongDouble)sum + (TLongDouble)term);
    if (std::fabs(term) <= 1e-100)
      return sum;
  }
}

std::vector<double> Design(int count, double transition) {
  volatile double vt = transition;
  volatile int vcount = count;
  double k, q;
  Parameters(vt, k, q);
  // Coefficient index i uses harmonic c = i + 1 over the odd order 2*count + 1, e.g. 17 for 8
  // coefficients.
  const int order = 2 * vcount + 1;
  std::vector<double> a;
  for (int index = 0; index < vcount; ++index) {
    const int c = index + 1;
    // The fourth root of q, through exp and log, with q = 0 handled apart; it then makes numer,
    // and therefore w, zero.
    TLongDouble quarter = q == 0.0 ? 0.0L : expl(0.25L * logl((TLongDouble)q));
    double numer = (double)(quarter * (TLongDouble)Numerator(q, order, c));
    double denom = (double)((TLongDouble)Denominator(q, order, c) + 0.5L);
    double w = (double)(((TLongDouble)numer * (TLongDouble)numer) / ((TLongDouble)denom * (TLongDouble)denom));
    // With w = 0 the root is 1, so x is 1 and the coefficient (1 - x)/(1 + x) is exactly 0, as the
    // near-half test expects.
    double x = (double)(sqrtl((1.0L - (TLongDouble)w * (TLongDouble)k) * (1.0L - (TLongDouble)w / (TLongDouble)k)) /
                        (1.0L + (TLongDouble)w));
    a.push_back((double)((1.0L - (TLongDouble)x) / (1.0L + (TLongDouble)x)));
  }
  return a;
}

} // namespace reference

// Compares bit patterns, so +0 and -0 differ and a NaN equals a NaN with the same bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---------------------------------------------------------------------------

TEST(Designer, DefaultDesignRisesStrictlyFromAboutPointFifteenToJustBelowOne) {
  // 8 coefficients with a transition of 0.00125.
  const auto a = Design(8, 0.01 / 8);
  EXPECT_NEAR(a.front(), 0.15, 0.01);
  EXPECT_GT(a.back(), 0.99);
  EXPECT_LT(a.back(), 1.0);
  for (std::size_t i = 1; i < a.size(); ++i)
    EXPECT_LT(a[i - 1], a[i]) << "at " << i;
}

TEST(Designer, NarrowTransitionGivesKNearOneAndQNearPointFiftyEight) {
  const auto p = TPolyphaseIir2Designer::TransitionParameters(1e-7 / 32);
  EXPECT_LT(p.k, 1.0);
  EXPECT_LT(1.0 - p.k, 2e-8);
  EXPECT_NEAR(p.q, 0.58, 0.01);
  // The design stays usable there: 32 finite coefficients strictly inside (0, 1).
  for (double a : Design(32, 1e-7 / 32)) {
    EXPECT_GT(a, 0.0);
    EXPECT_LT(a, 1.0);
  }
}

TEST(Designer, TransitionNearHalfGivesZeroNomeAndZeroCoefficients) {
  const auto p = TPolyphaseIir2Designer::TransitionParameters(0.4999999);
  EXPECT_NEAR(p.k, 2.5e-14, 0.1e-14);
  EXPECT_EQ(p.q, 0.0);
  for (int32_t count : {1, 8, 32})
    for (double a : Design(count, 0.4999999))
      EXPECT_EQ(a, 0.0);
}

TEST(Designer, MatchesLongHandEvaluationBitForBit) {
  // The reference's rounding points only reproduce the designer when long double is the 80-bit
  // format.
  if constexpr (!nimbrel::kHasExtended)
    GTEST_SKIP() << "the reference assumes an 80-bit long double";
  struct TCase {
    int32_t count;
    double transition;
  };
  // Counts from 1 to 32, from very narrow transitions up to 0.4999999, where q is 0.
  const TCase cases[] = {{1, 0.3},       {2, 0.05},       {3, 0.1 / 3},    {8, 0.01 / 8}, {12, 0.01 / 12},
                         {13, 0.2 / 13}, {32, 1e-7 / 32}, {32, 0.49 / 32}, {5, 0.4999999}};
  for (const TCase &c : cases) {
    const auto got = Design(c.count, c.transition);
    const auto want = reference::Design(c.count, c.transition);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(SameBits(got[i], want[i])) << "count " << c.count << " transition " << c.transition << " index "
                                             << i << ": " << got[i] << " vs " << want[i];
  }
}

TEST(Designer, MatchesLongHandEvaluationAcrossCountsAndBandwidths) {
  if constexpr (!nimbrel::kHasExtended)
    GTEST_SKIP() << "the reference assumes an 80-bit long double";
  // The plug-in's range: 1 to 32 coefficients, the bandwidth divided by the count.
  int mismatches = 0;
  // 32 counts times 8 bandwidths gives 256 designs; mismatches are counted, not stopped at, so one
  // failure reports how many coefficients differ.
  for (int32_t count = 1; count <= 32; ++count)
    for (double bandwidth : {0.001, 0.01, 0.03, 0.1, 0.2, 0.3, 0.4, 0.49}) {
      const auto got = Design(count, bandwidth / count);
      const auto want = reference::Design(count, bandwidth / count);
      for (std::size_t i = 0; i < got.size(); ++i)
        mismatches += SameBits(got[i], want[i]) ? 0 : 1;
    }
  EXPECT_EQ(mismatches, 0);
}

TEST(Designer, TransitionParametersMatchLongHandEvaluation) {
  if constexpr (!nimbrel::kHasExtended)
    GTEST_SKIP() << "the reference assumes an 80-bit long double";
  int mismatches = 0;
  for (int step = 1; step < 2000; ++step) {
    // t runs from 0.00025 to 0.49975 in steps of 0.00025, leaving out the refused ends 0 and 0.5.
    const double t = 0.5 * step / 2000.0;
    const auto got = TPolyphaseIir2Designer::TransitionParameters(t);
    double k, q;
    volatile double vt = t;
    reference::Parameters(vt, k, q);
    mismatches += (SameBits(got.k, k) && SameBits(got.q, q)) ? 0 : 1;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Designer, IntegerPowerRoundsOnceAfterExtendedSquaring) {
  if constexpr (!nimbrel::kHasExtended)
    GTEST_SKIP() << "needs an 80-bit long double";
  // A nome near the 0.58 of the narrowest design; exponents 2, 6, 12 ... 306 are j(j+1) for j = 1
  // to 17, beside 0, 1 and 3.
  volatile double q = 0.57584762498546216;
  for (int32_t m : {0, 1, 2, 3, 6, 12, 20, 30, 42, 56, 72, 90, 110, 132, 156, 182, 210, 240, 272, 306})
    EXPECT_TRUE(SameBits(TPolyphaseIir2Designer::IntegerPower(q, m), reference::Power(q, m))) << m;
  // Zero to the power zero is 1, as the reference's product that starts at 1 also gives.
  EXPECT_EQ(TPolyphaseIir2Designer::IntegerPower(0.0, 0), 1.0);
  EXPECT_EQ(TPolyphaseIir2Designer::IntegerPower(0.0, 5), 0.0);
}

TEST(Designer, RefusesWhatItCannotDesignAndWritesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct TCase {
    int32_t count;
    double transition;
  };
  // Counts below 1 or equal to the int32 maximum, and transitions that are not strictly between 0
  // and 0.5, including NaN and both infinities.
  const TCase cases[] = {{0, 0.01},
                         {-1, 0.01},
                         {std::numeric_limits<int32_t>::min(), 0.01},
                         {std::numeric_limits<int32_t>::max(), 0.01},
                         {8, 0.0},
                         {8, -0.01},
                         {8, 0.5},
                         {8, 0.75},
                         {8, nan},
                         {8, inf},
                         {8, -inf}};
  for (const TCase &c : cases) {
    // Pre-filled with 42 so that any write before the refusal shows.
    std::vector<double> out(8, 42.0);
    EXPECT_FALSE(TPolyphaseIir2Designer::DesignCoefficients(out.data(), c.count, c.transition))
        << c.count << " " << c.transition;
    for (double v : out)
      EXPECT_EQ(v, 42.0);
  }
  // A null output is refused even with a valid count and transition.
  EXPECT_FALSE(TPolyphaseIir2Designer::DesignCoefficients(nullptr, 8, 0.01));
}

TEST(Designer, SeriesEndForAnyNome) {
  // A valid design never sees these nomes. A NaN nome must come out as NaN, not
  // as a plausible sum; the nomes whose terms never shrink (1, -1, 2) have no
  // value to check: their series must merely return (a hang fails this test
  // only by the test runner's timeout).
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(TPolyphaseIir2Designer::NumeratorSeries(nan, 17, 3)));
  EXPECT_TRUE(std::isnan(TPolyphaseIir2Designer::DenominatorSeries(nan, 17, 3)));
  for (double q : {1.0, 2.0, -1.0}) {
    (void)TPolyphaseIir2Designer::NumeratorSeries(q, 17, 3);
    (void)TPolyphaseIir2Designer::DenominatorSeries(q, 17, 3);
  }
  // q = 0 leaves the first term only: sin(c*pi/order), and nothing for the denominator.
  EXPECT_DOUBLE_EQ(TPolyphaseIir2Designer::NumeratorSeries(0.0, 17, 3), std::sin(3 * M_PI / 17));
  // With q = 0 every denominator term is zero, so the sum is exactly 0.
  EXPECT_EQ(TPolyphaseIir2Designer::DenominatorSeries(0.0, 17, 3), 0.0);
}

} // namespace

} // namespace nimbrel::test
