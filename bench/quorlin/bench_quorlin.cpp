// Cost per frame of the meter's three routines, through the module's replacing
// entry with blocks of 512 frames (items = frames, so the rate is frames/s).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "plugin/Module.h"
#include "quorlin/QuorlinModule.h"
#include "vst2/Vst2Effect.h"

namespace nimbrel::bench {

namespace {

// This is the frame count of every processReplacing call and the unit of the items counted.
constexpr int kFrames = 512;

// An editor window that does nothing, so the measuring routines are selected.
class TSilentEditor final : public plugin::IEditorWindow {
public:
  // AttachToParent reports success without a window, so effEditOpen with a null parent still
  // counts as an open editor.
  int ClientWidth() const override { return 454; }
  int ClientHeight() const override { return 187; }
  bool AttachToParent(void *, bool) override { return true; }
  void RequestRepaint() override {}
  void Idle() override {}
  std::intptr_t HeadlessRequest(std::int32_t, std::intptr_t, void *) override { return 0; }
};

// With kNone the editor stays closed. kPeak and kIIR write 0.0 or 1.0 to parameter 0 and then open
// the editor, in that order.
enum class TRoutine { kNone, kPeak, kIIR };

void ProcessBlocks(benchmark::State &state, TRoutine routine, bool inPlace) {
  // Each benchmark run builds its own effect, whose editor factory hands back a TSilentEditor, and
  // closes it at the end.
  vst2::AEffect *effect = vst2::CreateEffect<quorlin::TPMModule>(
      nullptr, vst2::TConnectMode::cmKeepHost, [](quorlin::TPMModule &) -> std::unique_ptr<plugin::IEditorWindow> {
        return std::make_unique<TSilentEditor>();
      });
  if (routine != TRoutine::kNone) {
    effect->setParameter(effect, 0, routine == TRoutine::kIIR ? 1.0f : 0.0f);
    effect->dispatcher(effect, vst2::effEditOpen, 0, 0, nullptr, 0.0f);
  }
  std::vector<float> in0(kFrames), in1(kFrames), out0(kFrames), out1(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    in0[i] = 0.8f * std::sin(0.05f * static_cast<float>(i));
    in1[i] = 0.6f * std::cos(0.031f * static_cast<float>(i));
  }
  float *inputs[2] = {in0.data(), in1.data()};
  // In place, each block's output overwrites in0 and in1, so from the second iteration on the
  // plug-in processes its previous output instead of the fresh sine.
  float *outputs[2] = {inPlace ? in0.data() : out0.data(), inPlace ? in1.data() : out1.data()};
  for (auto _ : state) {
    effect->processReplacing(effect, inputs, outputs, kFrames);
    benchmark::DoNotOptimize(out0.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  // kIsRate divides the frame count by the elapsed time, and kInvert turns that into time per
  // frame. For example, 512 frames in 1 us is 5.12e8 frames/s, which is shown as about 1.95 ns per
  // frame.
  state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kFrames),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
}

void BM_ProcessNone(benchmark::State &state) { ProcessBlocks(state, TRoutine::kNone, false); }
void BM_ProcessPeak(benchmark::State &state) { ProcessBlocks(state, TRoutine::kPeak, false); }
void BM_ProcessIIR(benchmark::State &state) { ProcessBlocks(state, TRoutine::kIIR, false); }
void BM_ProcessPeakInPlace(benchmark::State &state) { ProcessBlocks(state, TRoutine::kPeak, true); }

BENCHMARK(BM_ProcessNone);
BENCHMARK(BM_ProcessPeak);
BENCHMARK(BM_ProcessIIR);
BENCHMARK(BM_ProcessPeakInPlace);

} // namespace

} // namespace nimbrel::bench
