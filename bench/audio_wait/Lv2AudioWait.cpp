// bench_audio_wait's LV2 part: the LV2 edition's run() under the scenarios of
// AudioWait.h.
//
// Both bundles of the build tree are loaded through lilv, as our LV2 tests
// load them (tests/lv2/LilvHost.h), told a maximum block length of 256 frames
// and activated; a first run() on the main thread applies every control port
// (Twirlix: Coefficients 32) before the measurement. Then the audio thread,
// every 0.5 ms, changes a control port (Twirlix: LFO Speed, through its range;
// Quorlin: Mode, between its two values) and calls run() with 256 frames,
// timing run() (which applies the changed port and processes).
//
// The other thread works as the bundle's editor does, through instance
// access: the adapter behind the instance's handle (TLv2Instance::FromHandle)
// and its module. The expensive change is the core's SetParameterAutomated,
// as an editor control sends it (Twirlix TBW alternating 0.2 and 0.3 of its
// range, each designing both splitters at 32 coefficients; Quorlin Mode); the
// editor is the module's headless editor (SelectHeadless, OpenEditor, every
// 10 ms the clock advanced, EditorIdle and a render, the adapter's notices
// taken as the UI's idle call takes them; CloseEditor).
//
// The module's non-virtual requests run this program's build of the core
// (plugin/, the very library the bundle links) on the bundle's module; what
// they call behind it (the change handlers, the editor window, the adapter's
// notices) runs in the bundle's binary, as in a host.
#include <lilv/lilv.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/audio_wait/AudioWait.h"
#include "core/FpuGuard.h"
#include "lv2/Lv2Instance.h"
#include "plugin/HeadlessEditor.h"
#include "tests/lv2/LilvHost.h"

namespace nimbrel::bench {
namespace {

using test::lv2test::TInstance;
using test::lv2test::TWorld;

// One bundle and what the scenarios do with it.
struct TLv2Target {
  const char *name;
  const char *uri;
  const char *audioPort;                             // changed by the audio thread before every run()
  std::int32_t expensive;                            // the parameter the other thread changes
  float expensiveValues[2];                          // alternated, on the host's 0..1 scale
  std::vector<std::pair<const char *, float>> setup; // port values (parameter units) before the first run()
};

// The headless editor through instance access, as the bundle's UI drives the
// module's editor (lv2/Lv2Ui.cpp), on the headless backend.
class TLv2Editor final : public IHeadlessEditor {
public:
  explicit TLv2Editor(lv2::TLv2Instance &instance) : instance_(instance) {}
  bool Open(int &width, int &height) override {
    const nimbrel::TPrecisionGuard precision;
    plugin::TVSTModule &module = instance_.Module();
    module.SelectHeadless();
    if (!module.OpenEditor(nullptr))
      return false;
    module.EditorSize(width, height);
    return true;
  }
  void Tick(int ms, plugin::THeadlessImage *image) override {
    {
      const nimbrel::TPrecisionGuard precision;
      plugin::TVSTModule &module = instance_.Module();
      module.HeadlessRequest(plugin::kHeadlessAdvance, ms, nullptr);
      module.EditorIdle();
      if (image != nullptr)
        module.HeadlessRequest(plugin::kHeadlessRender, 0, image);
    }
    std::int32_t index = 0;
    float value = 0.0f;
    while (instance_.TakeNotice(index, value)) {
      // The UI writes these to the host's ports; this host keeps none.
    }
  }
  void Close() override {
    const nimbrel::TPrecisionGuard precision;
    instance_.Module().CloseEditor();
  }

private:
  lv2::TLv2Instance &instance_;
};

// run() [0].
TScenarioRun<1> Measure(TWorld &world, const TLv2Target &target, TScenario scenario, std::chrono::milliseconds span) {
  TInstance instance(world, target.uri, 44100.0, kFrames, kFrames);
  for (const auto &[symbol, value] : target.setup)
    instance.Control(symbol) = value;
  for (const char *input : {"in1", "in2"}) {
    float *frames = instance.Storage(instance.Port(input));
    for (int i = 0; i < kFrames; ++i)
      frames[i] = input[2] == '1' ? 0.1f : -0.1f;
  }
  instance.Activate();
  LilvInstance *raw = instance.Raw();
  lilv_instance_run(raw, kFrames);

  lv2::TLv2Instance *adapter = lv2::TLv2Instance::FromHandle(lilv_instance_get_handle(raw));
  if (adapter == nullptr)
    throw std::runtime_error(std::string(target.name) + ": the instance's handle leads to no adapter");
  plugin::TVSTModule &module = adapter->Module();

  const std::uint32_t port = instance.Port(target.audioPort);
  const std::uint32_t ports = lilv_plugin_get_num_ports(instance.Plugin());
  std::vector<float> mins(ports), maxs(ports);
  lilv_plugin_get_port_ranges_float(instance.Plugin(), mins.data(), maxs.data(), nullptr);
  const float lo = mins[port], hi = maxs[port];
  // Control ports are the parameters, in index order.
  const bool toggle = static_cast<std::int32_t>(port) == target.expensive;
  float &value = instance.Control(target.audioPort);
  auto period = [&](long n, std::array<std::int64_t, 1> &ns) {
    value = toggle ? ((n & 1) != 0 ? hi : lo) : lo + (hi - lo) * static_cast<float>(n % 100) / 100.0f;
    const auto t0 = TClock::now();
    lilv_instance_run(raw, kFrames);
    ns[0] = Nanoseconds(t0, TClock::now());
  };

  const float units[2] = {module.HostToParameter(target.expensive, target.expensiveValues[0]),
                          module.HostToParameter(target.expensive, target.expensiveValues[1])};
  auto change = [&](long n) {
    const nimbrel::TPrecisionGuard precision;
    module.SetParameterAutomated(target.expensive, units[n & 1]);
  };
  TLv2Editor editor(*adapter);
  return MeasureScenario<1>(scenario, span, period, change, &editor);
}

void PrintHeader() {
  std::printf("%-8s %-9s %6s %9s %6s | %-37s\n", "LV2", "", "", "", "", "run() (us)");
  std::printf("%-8s %-9s %6s %9s %6s", "plug-in", "scenario", "runs", "changes", "editor");
  PrintDistributionHeading();
  std::printf("\n");
}

void PrintRun(const TLv2Target &target, TScenario scenario, const TScenarioRun<1> &r) {
  std::printf("%-8s %-9s %6zu %9ld %6d", target.name, ScenarioName(scenario), r.timed[0].count, r.changes,
              r.editorCycles);
  PrintDistribution(r.timed[0]);
  std::printf("\n");
  std::fflush(stdout);
}

} // namespace

bool MeasureLv2(std::chrono::milliseconds span) {
  // Twirlix: LFO Speed on the audio thread; TBW (3) at 32 coefficients through
  // the module. Quorlin: Mode (0) on both.
  const TLv2Target targets[] = {
      {"Twirlix", test::lv2test::kTwirlixUri, "lfo_speed", 3, {0.2f, 0.3f}, {{"coefficients", 32.0f}}},
      {"Quorlin", test::lv2test::kQuorlinUri, "mode", 0, {1.0f, 0.0f}, {}},
  };
  try {
    TWorld world;
    PrintHeader();
    for (const TLv2Target &target : targets)
      for (TScenario scenario : kScenarios)
        PrintRun(target, scenario, Measure(world, target, scenario, span));
    return true;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "the LV2 part stopped: %s\n", e.what());
    return false;
  }
}

} // namespace nimbrel::bench
