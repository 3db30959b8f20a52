// Silence against subnormal input, and a meter level decayed into the
// subnormal range: each pair must cost the same per frame, else tiny numbers
// are reaching slow arithmetic somewhere in the audio path.
//
// The plug-ins are loaded through their entry by the host library; the meter's
// measuring routines are driven on the module, since without an editor the
// plug-in only copies.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/HostLibrary.h"
#include "quorlin/MeterEngine.h"
#include "quorlin/QuorlinModule.h"

namespace nimbrel::bench {

namespace {

constexpr int kBlock = 512;
constexpr float kSubnormal = 1e-40f;

enum TInput { kSilence = 0, kSubnormalRun = 1 };

std::vector<float> Signal(TInput input) {
  std::vector<float> v(kBlock, 0.0f);
  if (input == kSubnormalRun)
    for (int i = 0; i < kBlock; ++i)
      v[static_cast<std::size_t>(i)] = (i % 2 ? -kSubnormal : kSubnormal) * static_cast<float>(1 + i % 7);
  return v;
}

// Blocks of the input through the plug-in's replacing entry.
void ProcessBlocks(benchmark::State &state, host::TPlugin &plugin, TInput input) {
  std::vector<float> l = Signal(input), r = l, ol(kBlock), orr(kBlock);
  float *in[2] = {l.data(), r.data()};
  float *out[2] = {ol.data(), orr.data()};
  vst2::AEffect *e = plugin.RawEffect();
  for (auto _ : state) {
    e->processReplacing(e, in, out, kBlock);
    benchmark::DoNotOptimize(ol.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

// Twirlix through its entry, process type given by the second argument.
void BM_TwirlixTinyInput(benchmark::State &state) {
  auto plugin = host::TPlugin::Load(std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so");
  plugin->SetParameter(1, static_cast<float>(state.range(1) - 1) / 9.0f);
  plugin->SetParameter(2, 0.5f);
  ProcessBlocks(state, *plugin, static_cast<TInput>(state.range(0)));
}
BENCHMARK(BM_TwirlixTinyInput)->ArgNames({"subnormal", "type"})->ArgsProduct({{kSilence, kSubnormalRun}, {1, 5, 10}});

// Quorlin through its entry (no editor: the copy only).
void BM_QuorlinTinyInput(benchmark::State &state) {
  auto plugin = host::TPlugin::Load(std::string(NIMBREL_PLUGIN_DIR) + "/Quorlin.so");
  ProcessBlocks(state, *plugin, static_cast<TInput>(state.range(0)));
}
BENCHMARK(BM_QuorlinTinyInput)->ArgName("subnormal")->Arg(kSilence)->Arg(kSubnormalRun);

// The meter's engine running its Peak or RMS routine (argument 0, RMS at the
// default smoothing length) on silence, with the levels at 0 or decayed
// as far as they go (argument 1): a level left in the subnormal range would
// make every decay step slow arithmetic.
void BM_MeterDecayedLevel(benchmark::State &state) {
  quorlin::TMeterLevels levels{};
  quorlin::TMeterFilterStates states{};
  quorlin::TMeterEngine meter(levels, states);
  quorlin::TMeterControl control(meter);
  const bool smoothed = state.range(0) != 0;
  control.Publish(smoothed ? quorlin::TMeterRoutine::kIIR : quorlin::TMeterRoutine::kPeak,
                  quorlin::kDefaultSmoothingLength);
  std::vector<float> l(kBlock, 0.0f), r(kBlock, 0.0f), ol(kBlock), orr(kBlock);
  const float *in[2] = {l.data(), r.data()};
  float *out[2] = {ol.data(), orr.data()};
  auto run = [&] { meter.ProcessBlock(in, out, kBlock); };
  if (state.range(1) != 0) {
    l[0] = r[0] = 1.0f;
    run();
    l[0] = r[0] = 0.0f;
    for (int i = 0; i < 12000000 / kBlock; ++i) // beyond the ~8.7 million samples to the smallest normal
      run();
  }
  state.counters["level"] = levels[0].load();
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(ol.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_MeterDecayedLevel)->ArgNames({"smoothed", "decayed"})->ArgsProduct({{0, 1}, {0, 1}});

} // namespace

} // namespace nimbrel::bench
