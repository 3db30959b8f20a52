// How long the host's audio thread waits in setParameter, and how long its
// processReplacing takes, while other threads work on the same plug-in.
//
// The built plug-ins are loaded through their exported entry. An "audio
// thread" calls, every 0.5 ms, setParameter with a parameter whose change is
// cheap (Twirlix: LFO Speed, Quorlin: Mode) and then processReplacing (256
// frames), timing each call with a steady clock. Meanwhile, per scenario:
//
//   alone     nothing else (the baseline)
//   storm     a second thread changes the expensive parameter back to back:
//             Twirlix TBW at 32 coefficients (each change designs both
//             splitters), Quorlin Mode
//   every5ms  the same change, once every 5 ms
//   editor    a GUI thread opens the editor (the headless backend, through the
//             vendor-specific protocol), idles it every 10 ms (clock advance,
//             idle call, a render as a window's paint would make) for 250 ms,
//             closes it, and opens it again, for the whole run
//
// Each scenario runs for a bounded time (3 s, --seconds) on each plug-in, once
// on a quiet machine and once on a busy one (busy-loop threads, --hogs, beside
// the measured threads); --machine quiet|busy|both picks which.
//
// The audio thread asks for real-time scheduling (SCHED_FIFO), as hosts give
// their audio threads; whether it got it is printed, and a refusal leaves it
// at normal priority.
//
//   bench_audio_wait [--seconds S] [--machine quiet|busy|both] [--hogs N]
//                    [--twirlix PATH] [--quorlin PATH]
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/Figures.h"
#include "vst2/HeadlessDispatch.h"
#include "vst2/VstAbi.h"

namespace nimbrel::bench {
namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kFrames = 256;
constexpr auto kAudioPeriod = 500us;
constexpr auto kEditorTick = 10ms;
constexpr auto kEditorOpenSpan = 250ms;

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

enum class TScenario { kAlone, kStorm, kEvery5Ms, kEditor };
const TScenario kScenarios[] = {TScenario::kAlone, TScenario::kStorm, TScenario::kEvery5Ms, TScenario::kEditor};

const char *ScenarioName(TScenario s) {
  switch (s) {
  case TScenario::kAlone:
    return "alone";
  case TScenario::kStorm:
    return "storm";
  case TScenario::kEvery5Ms:
    return "every5ms";
  case TScenario::kEditor:
    return "editor";
  }
  return "?";
}

// How the audio thread's scheduling request went (the last one made).
std::atomic<int> gRealtimeError{-1}; // -1: not asked yet; 0: granted; else errno

void AskForRealtime() {
  sched_param p{};
  p.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
  gRealtimeError = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
}

struct TDistribution {
  std::size_t count = 0;
  double worstUs = 0, p999Us = 0, p99Us = 0, medianUs = 0;
};

TDistribution Distribution(const std::vector<std::int64_t> &ns) {
  std::vector<double> us(ns.size());
  std::transform(ns.begin(), ns.end(), us.begin(), [](std::int64_t v) { return static_cast<double>(v) / 1000.0; });
  std::sort(us.begin(), us.end());
  TDistribution d;
  d.count = us.size();
  d.worstUs = us.empty() ? 0 : us.back();
  d.p999Us = Percentile(us, 0.999);
  d.p99Us = Percentile(us, 0.99);
  d.medianUs = Percentile(us, 0.5);
  return d;
}

struct TRun {
  TDistribution set, process;
  long changes = 0;     // the second thread's parameter changes
  int editorCycles = 0; // editor opens and closes
};

// The editor scenario's GUI thread: open, idle at 100 Hz for a while, close,
// again, until `stop`.
void CycleEditor(const TLoaded &plugin, const std::atomic<bool> &stop, int &cycles) {
  vst2::AEffect *e = plugin.Effect();
  std::vector<std::uint32_t> pixels;
  while (!stop.load(std::memory_order_relaxed)) {
    if (vst2::HeadlessDispatch(e, plugin::kHeadlessSelect) != 1 || plugin.Dispatch(vst2::effEditOpen) != 1) {
      std::fprintf(stderr, "the headless editor did not open\n");
      return;
    }
    vst2::ERect *rect = nullptr;
    int width = 0, height = 0;
    if (plugin.Dispatch(vst2::effEditGetRect, 0, 0, &rect) != 0 && rect != nullptr) {
      width = rect->right - rect->left;
      height = rect->bottom - rect->top;
    }
    pixels.assign(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)), 0u);
    const auto closeAt = TClock::now() + kEditorOpenSpan;
    auto next = TClock::now();
    while (TClock::now() < closeAt && !stop.load(std::memory_order_relaxed)) {
      vst2::HeadlessDispatch(e, plugin::kHeadlessAdvance, std::chrono::milliseconds(kEditorTick).count());
      plugin.Dispatch(vst2::effEditIdle);
      if (!pixels.empty()) {
        plugin::THeadlessImage image{pixels.data(), width, height};
        vst2::HeadlessDispatch(e, plugin::kHeadlessRender, 0, &image);
      }
      next += kEditorTick;
      std::this_thread::sleep_until(next);
    }
    plugin.Dispatch(vst2::effEditClose);
    ++cycles;
  }
}

TRun Measure(const TTarget &target, TScenario scenario, std::chrono::milliseconds span) {
  TRun run;
  TLoaded plugin(target);
  vst2::AEffect *e = plugin.Effect();
  if (e == nullptr)
    std::exit(1);

  const std::size_t capacity = static_cast<std::size_t>(span / kAudioPeriod) * 2 + 1000;
  std::vector<std::int64_t> setNs, processNs;
  setNs.reserve(capacity);
  processNs.reserve(capacity);
  std::atomic<bool> stop{false};

  std::thread audio([&] {
    AskForRealtime();
    std::vector<float> in[2] = {std::vector<float>(kFrames, 0.1f), std::vector<float>(kFrames, -0.1f)};
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    float *ins[2] = {in[0].data(), in[1].data()};
    float *outs[2] = {out[0].data(), out[1].data()};
    const bool toggle = target.audioParameter == target.stormParameter || e->numParams == 1;
    auto next = TClock::now();
    for (int n = 0; !stop.load(std::memory_order_relaxed); ++n) {
      const float value = toggle ? static_cast<float>(n & 1) : static_cast<float>(n % 100) / 100.0f;
      const auto t0 = TClock::now();
      e->setParameter(e, target.audioParameter, value);
      const auto t1 = TClock::now();
      e->processReplacing(e, ins, outs, kFrames);
      const auto t2 = TClock::now();
      if (setNs.size() < setNs.capacity()) {
        setNs.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
        processNs.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(t2 - t1).count());
      }
      next += kAudioPeriod;
      if (next < TClock::now())
        next = TClock::now();
      std::this_thread::sleep_until(next);
    }
  });

  std::thread other;
  std::atomic<long> changes{0};
  if (scenario == TScenario::kStorm || scenario == TScenario::kEvery5Ms) {
    other = std::thread([&] {
      auto next = TClock::now();
      for (long n = 0; !stop.load(std::memory_order_relaxed); ++n) {
        e->setParameter(e, target.stormParameter, target.stormValues[n & 1]);
        changes.store(n + 1, std::memory_order_relaxed);
        if (scenario == TScenario::kEvery5Ms) {
          next += 5ms;
          std::this_thread::sleep_until(next);
        }
      }
    });
  } else if (scenario == TScenario::kEditor) {
    other = std::thread([&] { CycleEditor(plugin, stop, run.editorCycles); });
  }

  std::this_thread::sleep_for(span);
  stop = true;
  if (other.joinable())
    other.join();
  audio.join();

  run.set = Distribution(setNs);
  run.process = Distribution(processNs);
  run.changes = changes.load();
  return run;
}

// Busy-loop threads at normal priority, for as long as the object lives.
class THogs {
public:
  explicit THogs(int count) {
    for (int i = 0; i < count; ++i)
      threads_.emplace_back([this] {
        volatile std::uint64_t x = 0;
        while (!stop_.load(std::memory_order_relaxed))
          x = x + 1;
      });
  }
  ~THogs() {
    stop_ = true;
    for (std::thread &t : threads_)
      t.join();
  }
  THogs(const THogs &) = delete;
  THogs &operator=(const THogs &) = delete;

private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

void PrintHeader() {
  std::printf("%-8s %-9s %6s %9s %6s | %-37s | %-37s\n", "", "", "", "", "", "setParameter (us)",
              "processReplacing (us)");
  std::printf("%-8s %-9s %6s %9s %6s | %9s %9s %9s %7s | %9s %9s %9s %7s\n", "plug-in", "scenario", "calls",
              "changes", "editor", "worst", "p99.9", "p99", "median", "worst", "p99.9", "p99", "median");
}

void PrintRun(const TTarget &target, TScenario scenario, const TRun &r) {
  std::printf("%-8s %-9s %6zu %9ld %6d | %9.1f %9.1f %9.1f %7.2f | %9.1f %9.1f %9.1f %7.2f\n", target.name,
              ScenarioName(scenario), r.set.count, r.changes, r.editorCycles, r.set.worstUs, r.set.p999Us,
              r.set.p99Us, r.set.medianUs, r.process.worstUs, r.process.p999Us, r.process.p99Us, r.process.medianUs);
  std::fflush(stdout);
}

struct TOptions {
  double seconds = 3.0;
  bool quiet = true;
  bool busy = true;
  int hogs = 1;
  std::string twirlix = std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so";
  std::string quorlin = std::string(NIMBREL_PLUGIN_DIR) + "/Quorlin.so";
};

int Usage(const char *program) {
  std::fprintf(stderr,
               "usage: %s [--seconds S] [--machine quiet|busy|both] [--hogs N] [--twirlix PATH] [--quorlin PATH]\n",
               program);
  return 2;
}

} // namespace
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

  std::printf("audio wait: setParameter + processReplacing(%d) every %lld us on an audio thread, %.1f s per "
              "scenario and plug-in\n",
              kFrames, static_cast<long long>(kAudioPeriod.count()), o.seconds);
  for (int pass = 0; pass < 2; ++pass) {
    const bool busy = pass == 1;
    if (busy ? !o.busy : !o.quiet)
      continue;
    std::printf("\nmachine: %s (%u cores)\n",
                busy ? (std::to_string(o.hogs) + " busy-loop thread(s) beside the measured ones").c_str()
                     : "quiet (no added load)",
                std::thread::hardware_concurrency());
    THogs hogs(busy ? o.hogs : 0);
    PrintHeader();
    for (const TTarget &target : targets)
      for (TScenario scenario : kScenarios)
        PrintRun(target, scenario, Measure(target, scenario, span));
  }
  const int error = gRealtimeError.load();
  if (error == 0)
    std::printf("\naudio thread: SCHED_FIFO\n");
  else
    std::printf("\naudio thread: SCHED_FIFO refused (%s); measured at normal priority\n", std::strerror(error));
  return 0;
}
