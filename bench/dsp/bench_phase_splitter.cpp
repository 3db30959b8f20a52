// Cost of the phase splitter in ns per sample: ProcessSample with the routine
// each count chooses (the unrolled routines' worth shows against the loop at
// the neighbouring counts: 8 and 9, 12 against 11 and 13), ProcessBlock (one
// splitter) and ProcessBlocks (two splitters at once, per sample of each) on
// blocks of 512; and the time of a coefficient design. Run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=N to
// interleave the variants: x87 loop speed moves with code layout and alignment.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/PhaseHalfPi.h"
#include "dsp/PolyPhaseIIR2Designer.h"
#include "tests/support/Signals.h"

namespace nimbrel::bench {

namespace {

using nimbrel::dsp::TPhaseHalfPi;
using nimbrel::dsp::TPolyphaseIir2Designer;

// A block of noise, recycled so the input is not a constant.
std::vector<float> Signal() { return test::Noise(4096, 12345u); }

constexpr int32_t kBlock = 512;
constexpr std::size_t kSecondOffset = 1024; // where the second splitter reads the signal

// `Splitters` (1 or 2) splitters designed for the count of the benchmark's argument.
template <int Splitters> struct TRig {
  TPhaseHalfPi splitter[Splitters];
  std::vector<float> signal = Signal();
  explicit TRig(const benchmark::State &state) {
    const auto count = static_cast<int32_t>(state.range(0));
    for (TPhaseHalfPi &s : splitter)
      s.SetCoefficientsByTransition(count, 0.01 / count);
  }
  const float *At(std::size_t at) const { return signal.data() + (at & (signal.size() - 1)); }
};

// ProcessSample, one call per item, for one splitter or for two in turn (items
// are then samples of one splitter, so that ns per item is the cost of one
// sample frame's pair).
template <int Splitters> void Samples(benchmark::State &state) {
  TRig<Splitters> rig(state);
  std::size_t i = 0;
  float first[Splitters] = {}, second[Splitters] = {};
  for (auto _ : state) {
    for (int s = 0; s < Splitters; ++s) {
      rig.splitter[s].ProcessSample(*rig.At(i + s * kSecondOffset), first[s], second[s]);
      benchmark::DoNotOptimize(first[s]);
      benchmark::DoNotOptimize(second[s]);
    }
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

// ProcessBlock (one splitter) or ProcessBlocks (two at once) over blocks of
// kBlock samples; items as above.
template <int Splitters> void Blocks(benchmark::State &state) {
  TRig<Splitters> rig(state);
  std::vector<float> first[Splitters], second[Splitters];
  for (int s = 0; s < Splitters; ++s) {
    first[s].resize(kBlock);
    second[s].resize(kBlock);
  }
  std::size_t at = 0;
  for (auto _ : state) {
    if constexpr (Splitters == 1)
      rig.splitter[0].ProcessBlock(rig.At(at), first[0].data(), second[0].data(), kBlock);
    else
      TPhaseHalfPi::ProcessBlocks(rig.splitter[0], rig.At(at), first[0].data(), second[0].data(), rig.splitter[1],
                                  rig.At(at + kSecondOffset), first[1].data(), second[1].data(), kBlock);
    for (int s = 0; s < Splitters; ++s) {
      benchmark::DoNotOptimize(first[s].data());
      benchmark::DoNotOptimize(second[s].data());
    }
    benchmark::ClobberMemory();
    at += kBlock;
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_ProcessSample(benchmark::State &state) { Samples<1>(state); }
void BM_ProcessSamplePairs(benchmark::State &state) { Samples<2>(state); }
void BM_ProcessBlock(benchmark::State &state) { Blocks<1>(state); }
void BM_ProcessBlocks(benchmark::State &state) { Blocks<2>(state); }

void BM_DesignCoefficients(benchmark::State &state) {
  const auto count = static_cast<int32_t>(state.range(0));
  std::vector<double> a(static_cast<std::size_t>(count));
  double transition = 0.01 / count;
  for (auto _ : state) {
    benchmark::DoNotOptimize(transition);
    TPolyphaseIir2Designer::DesignCoefficients(a.data(), count, transition);
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
}

// Counts with their own routine (1, 2, 3, 4, 7, 8, 12) beside counts that run
// the loop over the sections (9, 11, 13, 16, 24, 32).
#define NIMBREL_SPLITTER_COUNTS \
  Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(7)->Arg(8)->Arg(9)->Arg(11)->Arg(12)->Arg(13)->Arg(16)->Arg(24)->Arg(32)
BENCHMARK(BM_ProcessSample)->NIMBREL_SPLITTER_COUNTS;
BENCHMARK(BM_ProcessBlock)->NIMBREL_SPLITTER_COUNTS;
BENCHMARK(BM_ProcessSamplePairs)->NIMBREL_SPLITTER_COUNTS;
BENCHMARK(BM_ProcessBlocks)->NIMBREL_SPLITTER_COUNTS;
BENCHMARK(BM_DesignCoefficients)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace nimbrel::bench
