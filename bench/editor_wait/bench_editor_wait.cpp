// How long the host's audio thread waits in setParameter while the host's GUI
// thread opens the editor in a real X11 window (a private Xvfb server), idles
// it at 100 Hz and closes it again.
//
// Per plug-in: a second thread calls setParameter and then processReplacing
// (256 frames) every 0.5 ms; each setParameter call is timed and tagged with
// what the GUI thread was doing at its start (opening, idling, closing, or
// nothing, the editor being closed). The parameter is one whose change is cheap
// (Twirlix: LFO Speed, Quorlin: Mode), so the figures show waiting, not work.
//
//   bench_editor_wait [--cycles N] [--rounds R] [--idle-ms M] [plugin.so ...]
//
// The audio thread asks for real-time scheduling (SCHED_FIFO), as hosts give
// their audio threads, so that the figures show waiting rather than the
// scheduler's preemption on a busy machine; whether it got it is printed.
//
// Without plug-in paths it measures the two built plug-ins. Several paths (the
// plug-ins of two builds, say) are measured interleaved, round by round, in
// one process; each round prints its figures, and a summary gives, per
// plug-in, the best and the worst round.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/XvfbSession.h"
#include "vst2/VstAbi.h"

namespace nimbrel::bench {
namespace {

using TClock = std::chrono::steady_clock;

enum TPhase : int { kClosed = 0, kOpening = 1, kIdling = 2, kClosing = 3, kPhases = 4 };
const char *const kPhaseNames[kPhases] = {"closed", "open", "idle", "close"};

struct TSample {
  std::int64_t waitNs;
  int phase;
};

struct TFigures {
  double worstUs = 0, p999Us = 0, p99Us = 0, medianUs = 0;
  double phaseWorstUs[kPhases] = {};
  std::size_t calls = 0;
  int cycles = 0;
  double openMs = 0; // the longest editor open, as the GUI thread saw it
};

vst2::VstIntPtr NIMBREL_VSTCALL QuietHost(vst2::AEffect *, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr,
                                          void *, float) {
  return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

std::atomic<bool> gRealtime{false};

// Best effort: SCHED_FIFO for the calling thread.
void AskForRealtime() {
  sched_param p{};
  p.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
  gRealtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

struct TOptions {
  int cycles = 20;
  int rounds = 3;
  int idleMs = 300;
  std::vector<std::string> plugins;
};

double Percentile(std::vector<std::int64_t> sorted, double q) {
  if (sorted.empty())
    return 0;
  const std::size_t at =
      std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())));
  return static_cast<double>(sorted[at]) / 1000.0;
}

// One run of the scenario on one plug-in.
bool Measure(const std::string &path, Display *dpy, Window parent, const TOptions &o, TFigures &out) {
  void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
    return false;
  }
  auto entry = reinterpret_cast<vst2::TEntryProc>(dlsym(library, "VSTPluginMain"));
  vst2::AEffect *e = entry ? entry(&QuietHost) : nullptr;
  if (e == nullptr) {
    std::fprintf(stderr, "%s gave no effect record\n", path.c_str());
    dlclose(library);
    return false;
  }
  auto dispatch = [e](vst2::VstInt32 op, vst2::VstInt32 index = 0, vst2::VstIntPtr value = 0, void *ptr = nullptr,
                      float opt = 0.0f) { return e->dispatcher(e, op, index, value, ptr, opt); };
  dispatch(vst2::effOpen);
  dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
  dispatch(vst2::effSetBlockSize, 0, 256);
  dispatch(vst2::effMainsChanged, 0, 1);
  // Twirlix: LFO Speed (2); Quorlin: Mode (0), its only parameter.
  const int parameter = e->numParams > 2 ? 2 : 0;

  std::atomic<int> phase{kClosed};
  std::atomic<bool> stop{false};
  std::vector<TSample> samples;
  samples.reserve(static_cast<std::size_t>(o.cycles) * (o.idleMs + 400) * 2 + 1000);

  std::thread audio([&] {
    AskForRealtime();
    constexpr int kFrames = 256;
    std::vector<float> in[2] = {std::vector<float>(kFrames, 0.1f), std::vector<float>(kFrames, -0.1f)};
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    float *ins[2] = {in[0].data(), in[1].data()};
    float *outs[2] = {out[0].data(), out[1].data()};
    auto next = TClock::now();
    for (int n = 0; !stop.load(std::memory_order_relaxed); ++n) {
      const float value = parameter == 0 ? static_cast<float>(n & 1) : static_cast<float>(n % 100) / 100.0f;
      const int at = phase.load(std::memory_order_relaxed);
      const auto t0 = TClock::now();
      e->setParameter(e, parameter, value);
      const auto t1 = TClock::now();
      e->processReplacing(e, ins, outs, kFrames);
      if (samples.size() < samples.capacity())
        samples.push_back({std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count(), at});
      next += std::chrono::microseconds(500);
      if (next < TClock::now())
        next = TClock::now();
      std::this_thread::sleep_until(next);
    }
  });

  void *parentHandle = reinterpret_cast<void *>(static_cast<std::uintptr_t>(parent));
  for (int c = 0; c < o.cycles; ++c) {
    phase = kOpening;
    const auto openStart = TClock::now();
    const bool opened = dispatch(vst2::effEditOpen, 0, 0, parentHandle) != 0;
    out.openMs = std::max(out.openMs, std::chrono::duration<double, std::milli>(TClock::now() - openStart).count());
    if (!opened) {
      std::fprintf(stderr, "%s: the editor did not open\n", path.c_str());
      break;
    }
    phase = kIdling;
    auto next = TClock::now();
    for (int k = 0; k < o.idleMs / 10; ++k) {
      dispatch(vst2::effEditIdle);
      XSync(dpy, False);
      next += std::chrono::milliseconds(10);
      std::this_thread::sleep_until(next);
    }
    phase = kClosing;
    dispatch(vst2::effEditClose);
    phase = kClosed;
    ++out.cycles;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  stop = true;
  audio.join();
  dispatch(vst2::effClose);
  dlclose(library);

  std::vector<std::int64_t> all;
  all.reserve(samples.size());
  for (const TSample &s : samples) {
    all.push_back(s.waitNs);
    out.phaseWorstUs[s.phase] = std::max(out.phaseWorstUs[s.phase], static_cast<double>(s.waitNs) / 1000.0);
  }
  std::sort(all.begin(), all.end());
  out.calls = all.size();
  out.worstUs = all.empty() ? 0 : static_cast<double>(all.back()) / 1000.0;
  out.p999Us = Percentile(all, 0.999);
  out.p99Us = Percentile(all, 0.99);
  out.medianUs = Percentile(all, 0.5);
  return true;
}

std::string ShortName(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
  const std::size_t up =
      dir.rfind('/', dir.size() >= 8 && dir.ends_with("/plugins") ? dir.size() - 9 : std::string::npos);
  return (up == std::string::npos ? dir : dir.substr(up + 1)) + "/" + file;
}

void Print(const std::string &name, const TFigures &f) {
  std::printf("%-34s calls %6zu  worst %9.1f us  p99.9 %7.1f us  p99 %6.1f us  median %5.1f us |", name.c_str(),
              f.calls, f.worstUs, f.p999Us, f.p99Us, f.medianUs);
  for (int p = 0; p < kPhases; ++p)
    std::printf(" %s %.1f", kPhaseNames[p], f.phaseWorstUs[p]);
  std::printf(" us | longest open %.1f ms\n", f.openMs);
}

} // namespace
} // namespace nimbrel::bench

int main(int argc, char **argv) {
  using namespace nimbrel::bench;
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--cycles" || a == "--rounds" || a == "--idle-ms") && i + 1 < argc) {
      const int v = std::atoi(argv[++i]);
      (a == "--cycles" ? o.cycles : a == "--rounds" ? o.rounds : o.idleMs) = std::max(1, v);
    } else if (a.starts_with("--benchmark")) {
      // `./run bench` passes Google Benchmark's options to every benchmark.
    } else if (a.starts_with("--")) {
      std::fprintf(stderr, "usage: %s [--cycles N] [--rounds R] [--idle-ms M] [plugin.so ...]\n", argv[0]);
      return 2;
    } else {
      o.plugins.push_back(a);
    }
  }
  if (o.plugins.empty())
    o.plugins = {std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so", std::string(NIMBREL_PLUGIN_DIR) + "/Quorlin.so"};

  nimbrel::test::x11test::TXvfbSession server;
  if (server.CurrentState() != nimbrel::test::x11test::TXvfbSession::TState::kRunning) {
    std::fprintf(stderr, "no X server: %s\n", server.Problem().c_str());
    return 1;
  }
  Display *dpy = XOpenDisplay(server.DisplayName().c_str());
  if (dpy == nullptr)
    return 1;
  const Window parent = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 600, 400, 0, 0, 0);
  XMapWindow(dpy, parent);
  XSync(dpy, False);

  std::printf("setParameter wait, editor cycling in an X11 window: %d cycles of open, %d ms of idle at 100 Hz, "
              "close; setParameter + processReplacing(256) every 0.5 ms on a second thread\n",
              o.cycles, o.idleMs);
  std::map<std::string, std::vector<TFigures>> results;
  for (int r = 0; r < o.rounds; ++r) {
    for (const std::string &path : o.plugins) {
      TFigures f;
      if (!Measure(path, dpy, parent, o, f))
        return 1;
      std::printf("round %d ", r + 1);
      Print(ShortName(path), f);
      std::fflush(stdout);
      results[path].push_back(f);
    }
  }
  std::printf("audio thread scheduling: %s\n", gRealtime ? "SCHED_FIFO" : "ordinary (SCHED_FIFO refused)");
  std::printf("summary (best and worst round by worst wait):\n");
  for (const std::string &path : o.plugins) {
    auto &runs = results[path];
    const auto [best, worst] = std::minmax_element(
        runs.begin(), runs.end(), [](const TFigures &a, const TFigures &b) { return a.worstUs < b.worstUs; });
    std::printf("best  ");
    Print(ShortName(path), *best);
    std::printf("worst ");
    Print(ShortName(path), *worst);
  }
  XDestroyWindow(dpy, parent);
  XCloseDisplay(dpy);
  return 0;
}
