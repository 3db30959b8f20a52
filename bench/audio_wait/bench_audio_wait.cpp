// How long the host's audio thread waits in the plug-in, and how long its
// audio call takes, while other threads work on the same plug-in: both
// plug-ins' VST 2 editions and their LV2 editions.
//
// VST 2 (this file): the built plug-ins are loaded through their exported
// entry. An "audio thread" calls, every 0.5 ms, setParameter with a parameter
// whose change is cheap (Twirlix: LFO Speed, Quorlin: Mode) and then
// processReplacing (256 frames), timing each call with a steady clock.
//
// LV2 (Lv2AudioWait.cpp): the built bundles loaded through lilv; the audio
// thread changes a control port (the same parameters) and calls run() with
// 256 frames every 0.5 ms, timing run(); the other thread works through
// instance access, as the bundle's editor does.
//
// Meanwhile, per scenario (AudioWait.h): nothing else; a second thread making
// an expensive change back to back (storm) or every 5 ms (Twirlix TBW at 32
// coefficients, each change designing both splitters; Quorlin Mode); or a GUI
// thread cycling the headless editor (open, idle every 10 ms for 250 ms,
// close).
//
// Each scenario runs for a bounded time (3 s, --seconds) on each plug-in and
// edition, once on a quiet machine and once on a busy one (busy-loop threads,
// --hogs, beside the measured threads); --machine quiet|busy|both picks
// which, --format vst2|lv2|both which editions. Each machine's figures begin
// with a reference (AudioWait.h, MeasureReference): the same audio thread
// timing a fixed block of arithmetic instead of the plug-in, so the machine's
// own share of the tail shows.
//
// The audio thread asks for real-time scheduling (SCHED_FIFO), as hosts give
// their audio threads; whether it got it is printed, and a refusal leaves it
// at normal priority.
//
//   bench_audio_wait [--seconds S] [--machine quiet|busy|both] [--hogs N]
//                    [--format vst2|lv2|both] [--twirlix PATH] [--quorlin PATH]
//
// --twirlix and --quorlin name other VST 2 plug-ins; the LV2 part always loads
// the bundles of its own build tree, since it runs its build of the core on
// their modules (Lv2AudioWait.cpp).
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/audio_wait/AudioWait.h"
#include "vst2/HeadlessDispatch.h"
#include "vst2/VstAbi.h"

namespace nimbrel::bench {
namespace {

vst2::VstIntPtr NIMBREL_VSTCALL QuietHost(vst2::AEffect *, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr,
                                          void *, float) {
  return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

// One plug-in and what the scenarios do with it.
struct TTarget {
  const char *name;
  std::string path;
  int audioParameter;                       // set by the audio thread before every block
  int stormParameter;                       // changed by the second thread
  float stormValues[2];                     // alternated by the second thread
  std::vector<std::pair<int, float>> setup; // set once after loading
};

// A loaded, opened and resumed instance; closed and unloaded on destruction.
class TLoaded {
public:
  explicit TLoaded(const TTarget &target) {
    library_ = dlopen(target.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
      std::fprintf(stderr, "cannot load %s: %s\n", target.path.c_str(), dlerror());
      return;
    }
    auto entry = reinterpret_cast<vst2::TEntryProc>(dlsym(library_, "VSTPluginMain"));
    effect_ = entry ? entry(&QuietHost) : nullptr;
    if (effect_ == nullptr) {
      std::fprintf(stderr, "%s gave no effect record\n", target.path.c_str());
      return;
    }
    Dispatch(vst2::effOpen);
    Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Dispatch(vst2::effSetBlockSize, 0, kFrames);
    Dispatch(vst2::effMainsChanged, 0, 1);
    for (const auto &[index, value] : target.setup)
      effect_->setParameter(effect_, index, value);
  }
  ~TLoaded() {
    if (effect_ != nullptr) {
      Dispatch(vst2::effMainsChanged, 0, 0);
      Dispatch(vst2::effClose);
    }
    if (library_ != nullptr)
      dlclose(library_);
  }
  TLoaded(const TLoaded &) = delete;
  TLoaded &operator=(const TLoaded &) = delete;

  vst2::AEffect *Effect() const { return effect_; }
  vst2::VstIntPtr Dispatch(vst2::VstInt32 op, vst2::VstInt32 index = 0, vst2::VstIntPtr value = 0,
                           void *ptr = nullptr, float opt = 0.0f) const {
    return effect_->dispatcher(effect_, op, index, value, ptr, opt);
  }

private:
  void *library_ = nullptr;
  vst2::AEffect *effect_ = nullptr;
};

// The headless editor through the dispatcher (the vendor-specific protocol).
class TVst2Editor final : public IHeadlessEditor {
public:
  explicit TVst2Editor(const TLoaded &plugin) : plugin_(plugin) {}
  bool Open(int &width, int &height) override {
    if (vst2::HeadlessDispatch(plugin_.Effect(), plugin::kHeadlessSelect) != 1 ||
        plugin_.Dispatch(vst2::effEditOpen) != 1)
      return false;
    vst2::ERect *rect = nullptr;
    if (plugin_.Dispatch(vst2::effEditGetRect, 0, 0, &rect) != 0 && rect != nullptr) {
      width = rect->right - rect->left;
      height = rect->bottom - rect->top;
    }
    return true;
  }
  void Tick(int ms, plugin::THeadlessImage *image) override {
    vst2::HeadlessDispatch(plugin_.Effect(), plugin::kHeadlessAdvance, ms);
    plugin_.Dispatch(vst2::effEditIdle);
    if (image != nullptr)
      vst2::HeadlessDispatch(plugin_.Effect(), plugin::kHeadlessRender, 0, image);
  }
  void Close() override { plugin_.Dispatch(vst2::effEditClose); }

private:
  const TLoaded &plugin_;
};

// setParameter [0] and processReplacing [1].
TScenarioRun<2> Measure(const TTarget &target, TScenario scenario, std::chrono::milliseconds span) {
  TLoaded plugin(target);
  vst2::AEffect *e = plugin.Effect();
  if (e == nullptr)
    std::exit(1);

  std::vector<float> in[2] = {std::vector<float>(kFrames, 0.1f), std::vector<float>(kFrames, -0.1f)};
  std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
  float *ins[2] = {in[0].data(), in[1].data()};
  float *outs[2] = {out[0].data(), out[1].data()};
  const bool toggle = target.audioParameter == target.stormParameter || e->numParams == 1;
  auto period = [&](long n, std::array<std::int64_t, 2> &ns) {
    const float value = toggle ? static_cast<float>(n & 1) : static_cast<float>(n % 100) / 100.0f;
    const auto t0 = TClock::now();
    e->setParameter(e, target.audioParameter, value);
    const auto t1 = TClock::now();
    e->processReplacing(e, ins, outs, kFrames);
    const auto t2 = TClock::now();
    ns = {Nanoseconds(t0, t1), Nanoseconds(t1, t2)};
  };
  auto change = [&](long n) { e->setParameter(e, target.stormParameter, target.stormValues[n & 1]); };
  TVst2Editor editor(plugin);
  return MeasureScenario<2>(scenario, span, period, change, &editor);
}

void PrintHeader() {
  std::printf("%-8s %-9s %6s %9s %6s | %-37s | %-37s\n", "VST 2", "", "", "", "", "setParameter (us)",
              "processReplacing (us)");
  std::printf("%-8s %-9s %6s %9s %6s", "plug-in", "scenario", "calls", "changes", "editor");
  PrintDistributionHeading();
  PrintDistributionHeading();
  std::printf("\n");
}

void PrintRun(const TTarget &target, TScenario scenario, const TScenarioRun<2> &r) {
  std::printf("%-8s %-9s %6zu %9ld %6d", target.name, ScenarioName(scenario), r.timed[0].count, r.changes,
              r.editorCycles);
  PrintDistribution(r.timed[0]);
  PrintDistribution(r.timed[1]);
  std::printf("\n");
  std::fflush(stdout);
}

struct TOptions {
  double seconds = 3.0;
  bool quiet = true;
  bool busy = true;
  bool vst2 = true;
  bool lv2 = true;
  int hogs = 1;
  std::string twirlix = std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so";
  std::string quorlin = std::string(NIMBREL_PLUGIN_DIR) + "/Quorlin.so";
};

int Usage(const char *program) {
  std::fprintf(stderr,
               "usage: %s [--seconds S] [--machine quiet|busy|both] [--hogs N] [--format vst2|lv2|both] "
               "[--twirlix PATH] [--quorlin PATH]\n",
               program);
  return 2;
}

} // namespace

#if !NIMBREL_BENCH_LV2
bool MeasureLv2(std::chrono::milliseconds) {
  std::fprintf(stderr, "the LV2 part is not built here (no LV2 bundles or no lilv)\n");
  return false;
}
#endif

} // namespace nimbrel::bench

int main(int argc, char **argv) {
  using namespace nimbrel::bench;
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--seconds" && hasValue) {
      o.seconds = std::max(0.1, std::atof(argv[++i]));
    } else if (a == "--hogs" && hasValue) {
      o.hogs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--machine" && hasValue) {
      const std::string m = argv[++i];
      if (m != "quiet" && m != "busy" && m != "both")
        return Usage(argv[0]);
      o.quiet = m != "busy";
      o.busy = m != "quiet";
    } else if (a == "--format" && hasValue) {
      const std::string f = argv[++i];
      if (f != "vst2" && f != "lv2" && f != "both")
        return Usage(argv[0]);
      o.vst2 = f != "lv2";
      o.lv2 = f != "vst2";
    } else if (a == "--twirlix" && hasValue) {
      o.twirlix = argv[++i];
    } else if (a == "--quorlin" && hasValue) {
      o.quorlin = argv[++i];
    } else if (a.starts_with("--benchmark")) {
      // `./run bench` passes Google Benchmark's options to every benchmark.
    } else {
      return Usage(argv[0]);
    }
  }

  // Twirlix: LFO Speed (2) on the audio thread; TBW (3) alternating 0.2 and
  // 0.3 of its range at 32 coefficients (Coefficients 1.0). Quorlin: Mode (0)
  // on both threads.
  const TTarget targets[] = {
      {"Twirlix", o.twirlix, 2, 3, {0.2f, 0.3f}, {{0, 1.0f}}},
      {"Quorlin", o.quorlin, 0, 0, {1.0f, 0.0f}, {}},
  };
  const auto span = std::chrono::milliseconds(static_cast<long long>(o.seconds * 1000.0));

  std::printf("audio wait: every %lld us on an audio thread, %d frames: VST 2 setParameter + processReplacing, "
              "LV2 a port change + run(); %.1f s per scenario, plug-in and edition\n",
              static_cast<long long>(kAudioPeriod.count()), kFrames, o.seconds);
  bool lv2Failed = false;
  for (int pass = 0; pass < 2; ++pass) {
    const bool busy = pass == 1;
    if (busy ? !o.busy : !o.quiet)
      continue;
    std::printf("\nmachine: %s (%u cores)\n",
                busy ? (std::to_string(o.hogs) + " busy-loop thread(s) beside the measured ones").c_str()
                     : "quiet (no added load)",
                std::thread::hardware_concurrency());
    THogs hogs(busy ? o.hogs : 0);
    const TDistribution reference = MeasureReference(span);
    std::printf("reference: the audio thread with a fixed block of arithmetic, no plug-in (us):");
    PrintDistribution(reference);
    std::printf("\n\n");
    if (o.vst2) {
      PrintHeader();
      for (const TTarget &target : targets)
        for (TScenario scenario : kScenarios)
          PrintRun(target, scenario, Measure(target, scenario, span));
    }
    if (o.lv2) {
      if (o.vst2)
        std::printf("\n");
      lv2Failed = !MeasureLv2(span) || lv2Failed;
    }
  }
  const int error = gRealtimeError.load();
  if (error == 0)
    std::printf("\naudio thread: SCHED_FIFO\n");
  else
    std::printf("\naudio thread: SCHED_FIFO refused (%s); measured at normal priority\n", std::strerror(error));
  return lv2Failed ? 1 : 0;
}
