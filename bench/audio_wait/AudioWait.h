#pragma once
// What bench_audio_wait's two parts share, whatever the plug-in format: the
// scenarios, the audio thread that calls the plug-in every 0.5 ms at
// real-time priority where permitted, the second thread of each scenario (a
// storm of expensive changes, a change every 5 ms, a cycling headless
// editor), the busy-loop threads of the busy machine, and the distribution
// of the times measured.
//
// A format's part says what one audio period does (the calls it times), what
// one expensive change is, and how its headless editor opens, ticks and
// closes; MeasureScenario runs a scenario with them.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/Figures.h"
#include "plugin/HeadlessEditor.h"

namespace nimbrel::bench {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline constexpr int kFrames = 256;
inline constexpr auto kAudioPeriod = 500us;
inline constexpr auto kChangePeriod = 5ms;
inline constexpr auto kEditorTick = 10ms;
inline constexpr auto kEditorOpenSpan = 250ms;

//   alone     nothing else (the baseline)
//   storm     a second thread makes the expensive change back to back
//   every5ms  the same change, once every 5 ms
//   editor    a GUI thread opens the headless editor, ticks it every 10 ms
//             (clock advance, idle call, a render as a window's paint would
//             make) for 250 ms, closes it, and opens it again, for the whole run
enum class TScenario { kAlone, kStorm, kEvery5Ms, kEditor };
inline constexpr TScenario kScenarios[] = {TScenario::kAlone, TScenario::kStorm, TScenario::kEvery5Ms,
                                           TScenario::kEditor};

inline const char *ScenarioName(TScenario s) {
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

// How the audio thread's scheduling request went (the last one made): -1 not
// asked yet, 0 granted, else the error number.
inline std::atomic<int> gRealtimeError{-1};

inline void AskForRealtime() {
  sched_param p{};
  p.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
  gRealtimeError = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
}

struct TDistribution {
  std::size_t count = 0;
  double worstUs = 0, p999Us = 0, p99Us = 0, medianUs = 0;
};

inline TDistribution Distribution(const std::vector<std::int64_t> &ns) {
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

// A headless editor as a GUI thread drives it, in a format's terms.
class IHeadlessEditor {
public:
  virtual ~IHeadlessEditor() = default;
  // Opens the editor on the headless backend; false when none opened. The
  // size is 0 x 0 when the editor gives none.
  virtual bool Open(int &width, int &height) = 0;
  // One tick: the clock advanced by `ms`, the idle call, and a render into
  // `image` (null: no render).
  virtual void Tick(int ms, plugin::THeadlessImage *image) = 0;
  virtual void Close() = 0;
};

// The editor scenario's GUI thread: open, tick at 100 Hz for a while, close,
// again, until `stop`; counts the opens and closes.
inline void CycleEditor(IHeadlessEditor &editor, const std::atomic<bool> &stop, int &cycles) {
  std::vector<std::uint32_t> pixels;
  while (!stop.load(std::memory_order_relaxed)) {
    int width = 0, height = 0;
    if (!editor.Open(width, height)) {
      std::fprintf(stderr, "the headless editor did not open\n");
      return;
    }
    pixels.assign(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)), 0u);
    const auto closeAt = TClock::now() + kEditorOpenSpan;
    auto next = TClock::now();
    while (TClock::now() < closeAt && !stop.load(std::memory_order_relaxed)) {
      plugin::THeadlessImage image{pixels.data(), width, height};
      editor.Tick(static_cast<int>(std::chrono::milliseconds(kEditorTick).count()),
                  pixels.empty() ? nullptr : &image);
      next += kEditorTick;
      std::this_thread::sleep_until(next);
    }
    editor.Close();
    ++cycles;
  }
}

// What one scenario gave: a distribution per call the audio thread timed.
template <std::size_t kTimed> struct TScenarioRun {
  std::array<TDistribution, kTimed> timed;
  long changes = 0;     // the second thread's expensive changes
  int editorCycles = 0; // editor opens and closes
};

// Runs `scenario` for `span`. The audio thread asks for SCHED_FIFO, then every
// kAudioPeriod calls period(n, ns): the n-th period, whose calls write their
// times (nanoseconds) into ns[0..kTimed-1]. The second thread calls change(n)
// (the n-th expensive change) or cycles `editor` (which only the editor
// scenario needs).
template <std::size_t kTimed, class TPeriod, class TChange>
TScenarioRun<kTimed> MeasureScenario(TScenario scenario, std::chrono::milliseconds span, TPeriod period,
                                     TChange change, IHeadlessEditor *editor) {
  TScenarioRun<kTimed> run;
  const std::size_t capacity = static_cast<std::size_t>(span / kAudioPeriod) * 2 + 1000;
  std::array<std::vector<std::int64_t>, kTimed> ns;
  for (auto &v : ns)
    v.reserve(capacity);
  std::atomic<bool> stop{false};

  std::thread audio([&] {
    AskForRealtime();
    auto next = TClock::now();
    std::array<std::int64_t, kTimed> times{};
    for (long n = 0; !stop.load(std::memory_order_relaxed); ++n) {
      period(n, times);
      if (ns[0].size() < capacity)
        for (std::size_t i = 0; i < kTimed; ++i)
          ns[i].push_back(times[i]);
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
        change(n);
        changes.store(n + 1, std::memory_order_relaxed);
        if (scenario == TScenario::kEvery5Ms) {
          next += kChangePeriod;
          std::this_thread::sleep_until(next);
        }
      }
    });
  } else if (scenario == TScenario::kEditor && editor != nullptr) {
    other = std::thread([&] { CycleEditor(*editor, stop, run.editorCycles); });
  }

  std::this_thread::sleep_for(span);
  stop = true;
  if (other.joinable())
    other.join();
  audio.join();

  for (std::size_t i = 0; i < kTimed; ++i)
    run.timed[i] = Distribution(ns[i]);
  run.changes = changes.load();
  return run;
}

// Nanoseconds between two readings of the clock.
inline std::int64_t Nanoseconds(TClock::time_point from, TClock::time_point to) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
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

// The machine's own share of the figures: the audio thread's period with a
// fixed block of arithmetic (about 10 us on the machine this was written on,
// as long as Twirlix's block; no plug-in, no other thread of ours) in place of
// the plug-in's calls. Whatever its tail shows, the machine did to the audio
// thread (interrupts, the hypervisor, other processes' kernel work), not a
// plug-in.
inline TDistribution MeasureReference(std::chrono::milliseconds span) {
  std::vector<float> block(2 * kFrames, 0.1f);
  auto period = [&](long, std::array<std::int64_t, 1> &ns) {
    const auto t0 = TClock::now();
    for (int pass = 0; pass < 64; ++pass)
      for (float &v : block)
        v = v * 0.999f + 0.0001f;
    ns[0] = Nanoseconds(t0, TClock::now());
  };
  return MeasureScenario<1>(
             TScenario::kAlone, span, period, [](long) {}, nullptr)
      .timed[0];
}

// The columns of one distribution, and their heading.
inline void PrintDistributionHeading() { std::printf(" | %9s %9s %9s %7s", "worst", "p99.9", "p99", "median"); }
inline void PrintDistribution(const TDistribution &d) {
  std::printf(" | %9.1f %9.1f %9.1f %7.2f", d.worstUs, d.p999Us, d.p99Us, d.medianUs);
}

// The LV2 part (Lv2AudioWait.cpp): both bundles' run() under the scenarios,
// one table; false when it could not run (the reason on stderr).
bool MeasureLv2(std::chrono::milliseconds span);

} // namespace nimbrel::bench
