// Cost of the phase splitter in ns per sample: ProcessSample with the routine
// each count chooses and with the generic loop, ProcessBlock (one splitter) and
// ProcessBlocks (two splitters at once, per sample of each) on blocks of 512;
// and the time of a coefficient design. Run with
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

void ProcessSample(benchmark::State& state, bool generic) {
  const auto count = static_cast<int32_t>(state.range(0));
  TPhaseHalfPi splitter;
  splitter.SetCoefficientsByTransition(count, 0.01 / count);
  if (generic)
    splitter.SelectGenericRoutineForTesting();
  const auto signal = Signal();
  std::size_t i = 0;
  float first = 0.0f, second = 0.0f;
  for (auto _ : state) {
    splitter.ProcessSample(signal[i], first, second);
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(second);
    i = (i + 1) & (signal.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr int32_t kBlock = 512;

// One splitter over blocks of kBlock samples; items are samples.
void BM_ProcessBlock(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  TPhaseHalfPi splitter;
  splitter.SetCoefficientsByTransition(count, 0.01 / count);
  const auto signal = Signal();
  std::vector<float> first(kBlock), second(kBlock);
  std::size_t at = 0;
  for (auto _ : state) {
    splitter.ProcessBlock(signal.data() + at, first.data(), second.data(), kBlock);
    benchmark::DoNotOptimize(first.data());
    benchmark::DoNotOptimize(second.data());
    benchmark::ClobberMemory();
    at = (at + kBlock) & (signal.size() - 1);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

// Two splitters at once; items are samples of one splitter (so that ns per item
// compares with the one-splitter figures as the cost of one sample frame's pair).
void BM_ProcessBlocks(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  TPhaseHalfPi one, two;
  one.SetCoefficientsByTransition(count, 0.01 / count);
  two.SetCoefficientsByTransition(count, 0.01 / count);
  const auto signal = Signal();
  std::vector<float> f1(kBlock), s1(kBlock), f2(kBlock), s2(kBlock);
  std::size_t at = 0;
  for (auto _ : state) {
    TPhaseHalfPi::ProcessBlocks(one, signal.data() + at, f1.data(), s1.data(), two,
                                signal.data() + ((at + 1024) & (signal.size() - 1)), f2.data(), s2.data(), kBlock);
    benchmark::DoNotOptimize(f1.data());
    benchmark::DoNotOptimize(f2.data());
    benchmark::ClobberMemory();
    at = (at + kBlock) & (signal.size() - 1);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

// The per-sample routine feeding two splitters, for ProcessBlocks to compare with.
void BM_ProcessSamplePairs(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  TPhaseHalfPi one, two;
  one.SetCoefficientsByTransition(count, 0.01 / count);
  two.SetCoefficientsByTransition(count, 0.01 / count);
  const auto signal = Signal();
  std::size_t i = 0;
  float f1 = 0.0f, s1 = 0.0f, f2 = 0.0f, s2 = 0.0f;
  for (auto _ : state) {
    one.ProcessSample(signal[i], f1, s1);
    two.ProcessSample(signal[(i + 1024) & (signal.size() - 1)], f2, s2);
    benchmark::DoNotOptimize(f1);
    benchmark::DoNotOptimize(s1);
    benchmark::DoNotOptimize(f2);
    benchmark::DoNotOptimize(s2);
    i = (i + 1) & (signal.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ProcessSampleChosen(benchmark::State& state) { ProcessSample(state, false); }
void BM_ProcessSampleGeneric(benchmark::State& state) { ProcessSample(state, true); }

void BM_DesignCoefficients(benchmark::State& state) {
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

#define SPLITTER_COUNTS Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(7)->Arg(8)->Arg(9)->Arg(12)->Arg(16)->Arg(24)->Arg(32)
BENCHMARK(BM_ProcessSampleChosen)->SPLITTER_COUNTS;
BENCHMARK(BM_ProcessSampleGeneric)->SPLITTER_COUNTS;
BENCHMARK(BM_ProcessBlock)->SPLITTER_COUNTS;
BENCHMARK(BM_ProcessSamplePairs)->SPLITTER_COUNTS;
BENCHMARK(BM_ProcessBlocks)->SPLITTER_COUNTS;
BENCHMARK(BM_DesignCoefficients)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace nimbrel::bench
