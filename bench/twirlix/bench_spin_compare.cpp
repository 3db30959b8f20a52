// Side-by-side speed of the spin processing, every variant measured in one
// process, interleaved and repeated, best run reported (x87 loop speed moves by
// up to a quarter with code layout and alignment alone, so only figures taken
// together compare):
//  1. the phase splitter: ProcessSample against ProcessBlock (one splitter) and
//     two splitters sample by sample against ProcessBlocks, ns per sample;
//  2. Twirlix.so through its entry, every process type at 8 and 32
//     coefficients, frames/s, beside a baseline Twirlix.so when one is given
//     (environment NIMBREL_BASELINE_TWIRLIX=path, e.g. a build of an older tree);
//  3. a peer users already have, Debian's LADSPA "Bode frequency shifter"
//     (package swh-plugins), on the same noise at the same shift (13 Hz): both
//     speeds and their ratio, and the image rejection of both on a 1 kHz sine
//     (power at F+f over power at F-f). Skipped when the peer is not installed.
//
// Options: --repeats=N (default 5), --ms=T per measurement (default 40),
// --quick (fewer splitter counts). Times are the thread's CPU time, so other
// processes on the machine disturb the figures less.
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/PhaseHalfPi.h"
#include "host/HostLibrary.h"
#include "tests/support/Signals.h"

#if NIMBREL_HAVE_LADSPA
#include <ladspa.h>
#endif

namespace nimbrel::bench {

namespace {

using nimbrel::dsp::TPhaseHalfPi;

// Every measured call handles one block of 512 frames, and this is the item count given to `Rate`.
// The rejection runs also step through the sine in blocks of this size.
constexpr int kBlock = 512;
// The rate the peer is instantiated at, and the rate `Sine` and `PowerAt` use to turn Hz into
// phase per sample. The plug-in rigs are not told this rate here.
constexpr float kRate = 44100.0f;
// The peer's shift port reads `TPeer::shift`, which starts from this value; the plug-in gets its
// 13 Hz as text in `TPluginRig`. `RejectionDb` probes the carrier plus and minus this value.
constexpr float kShiftHz = 13.0f;
const std::string kPlugin = std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so";
// A fixed install path: when `dlopen` fails on it, `Load` returns false and section 3 prints a
// skip line.
const char *const kPeerPath = "/usr/lib/ladspa/bode_shifter_1431.so";

// `Run` sets both from the options before any measurement starts. `Rate` and `TContest::Run` read
// them.
int gRepeats = 5;
double gMilliseconds = 40.0;

// Counts only CPU time consumed by the calling thread, so time spent descheduled is not charged to
// the work.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Calls `work` (which handles `items` items per call) for about gMilliseconds
// and returns items per second.
double Rate(const std::function<void()> &work, double items) {
  // This call is outside the timed span, so first-call costs such as cold caches do not weigh in.
  work(); // warm up
  long calls = 0;
  const double start = ThreadSeconds();
  double now = start;
  // Calls come in batches of eight between clock reads, which spreads the clock's cost; at least
  // eight calls are always timed. Example: at 40 ms and 10 µs per call, about 4000 calls run,
  // giving 4000 × 512 / 0.04 ≈ 51 M items/s.
  do {
    for (int i = 0; i < 8; ++i)
      work();
    calls += 8;
    now = ThreadSeconds();
  } while (now - start < gMilliseconds * 1e-3);
  // Divides by the elapsed time actually measured, which can overshoot the target by up to one
  // batch.
  return static_cast<double>(calls) * items / (now - start);
}

// Named variants measured in rounds: every round runs each variant once, in
// turn; the best rate of each is kept.
class TContest {
public:
  // Entries run in the order they are added. Names should be unique, because `Best` returns the
  // first match.
  void Add(const std::string &name, std::function<void()> work, double items) {
    entries_.push_back({name, std::move(work), items, 0.0});
  }
  // Round-robin: each round runs every entry once, so a slow drift of machine speed touches all
  // entries alike. `best` starts at 0 and keeps the maximum over all rounds.
  void Run() {
    for (int r = 0; r < gRepeats; ++r)
      for (auto &e : entries_)
        e.best = std::max(e.best, Rate(e.work, e.items));
  }
  // Linear search by name. An unknown name yields 0; `ComparePlugins` asks for "old/" keys without
  // a baseline, gets 0 and does not print it.
  double Best(const std::string &name) const {
    for (const auto &e : entries_)
      if (e.name == name)
        return e.best;
    return 0.0;
  }

private:
  struct TEntry {
    std::string name;
    std::function<void()> work;
    double items;
    double best;
  };
  std::vector<TEntry> entries_;
};

std::vector<float> Noise(int n, unsigned seed) {
  return nimbrel::test::Noise(static_cast<std::size_t>(n), seed, 0.5f);
}

// --- 1. The splitter -------------------------------------------------------------------

struct TSplitterRig {
  // Two splitters with the same design, each with its own input and outputs. `one` is shared by
  // all four routines, so its filter state carries over from one measurement to the next.
  TPhaseHalfPi one, two;
  std::vector<float> in1 = Noise(kBlock, 1), in2 = Noise(kBlock, 2);
  std::vector<float> f1 = std::vector<float>(kBlock), s1 = f1, f2 = f1, s2 = f1;
  // The transition shrinks as the count grows: count 8 gives 0.00125, count 32 gives 0.0003125.
  explicit TSplitterRig(int count) {
    one.SetCoefficientsByTransition(count, 0.01 / count);
    two.SetCoefficientsByTransition(count, 0.01 / count);
  }
  // One call per sample: the baseline that `Block` is compared with.
  void Samples() {
    for (int k = 0; k < kBlock; ++k)
      one.ProcessSample(in1[k], f1[k], s1[k]);
  }
  void Block() { one.ProcessBlock(in1.data(), f1.data(), s1.data(), kBlock); }
  // Interleaves the two splitters sample by sample. This is the per-sample form of `Blocks`, so
  // the "pairs" and "blocks" figures cover the same work.
  void SamplePairs() {
    for (int k = 0; k < kBlock; ++k) {
      one.ProcessSample(in1[k], f1[k], s1[k]);
      two.ProcessSample(in2[k], f2[k], s2[k]);
    }
  }
  void Blocks() {
    TPhaseHalfPi::ProcessBlocks(one, in1.data(), f1.data(), s1.data(), two, in2.data(), f2.data(), s2.data(), kBlock);
  }
};

// `quick` cuts the eleven counts down to three.
void CompareSplitter(bool quick) {
  std::vector<int> counts = {1, 2, 3, 4, 6, 8, 9, 12, 16, 24, 32};
  if (quick)
    counts = {1, 8, 32};
  // Each rig sits behind a `unique_ptr`, so the raw pointers the lambdas capture stay valid while
  // the vector grows and until the contest is done.
  std::vector<std::unique_ptr<TSplitterRig>> rigs;
  TContest contest;
  for (int count : counts) {
    rigs.push_back(std::make_unique<TSplitterRig>(count));
    TSplitterRig *r = rigs.back().get();
    const std::string c = std::to_string(count);
    contest.Add(
        "sample/" + c, [r] { r->Samples(); }, kBlock);
    contest.Add(
        "block/" + c, [r] { r->Block(); }, kBlock);
    contest.Add(
        "pairs/" + c, [r] { r->SamplePairs(); }, kBlock);
    contest.Add(
        "blocks/" + c, [r] { r->Blocks(); }, kBlock);
  }
  contest.Run();
  // Each figure is 1e9 divided by a rate: 2e8 samples/s gives 5.0 ns. For pairs the item count is
  // still `kBlock`, so the figure is per sample of each pair.
  std::printf("\n1. Phase splitter, ns per sample (two splitters: per sample of each pair), best of %d\n", gRepeats);
  std::printf("%6s %12s %12s %8s %14s %14s %8s\n", "count", "ProcessSample", "ProcessBlock", "speedup",
              "2x ProcessSample", "ProcessBlocks", "speedup");
  for (int count : counts) {
    const std::string c = std::to_string(count);
    const double s = 1e9 / contest.Best("sample/" + c), b = 1e9 / contest.Best("block/" + c);
    const double ps = 1e9 / contest.Best("pairs/" + c), pb = 1e9 / contest.Best("blocks/" + c);
    // A speedup is the per-sample time over the block time, so a value above 1 means the block
    // routine is faster.
    std::printf("%6d %12.1f %12.1f %7.2fx %14.1f %14.1f %7.2fx\n", count, s, b, s / b, ps, pb, ps / pb);
  }
}

// --- 2. The plug-in through its entry --------------------------------------------------------

const char *const kTypeNames[] = {"stereo a", "stereo b", "stereo c", "stereo d", "mono",
                                  "mono l",   "mono r",   "m+s",      "special",  "old one"};

// One loaded plug-in instance on fixed noise. The constructor sets the block size and resumes
// first, then sets parameter 1 to the process type, 0 to the coefficient count and 2 to the shift,
// all from text.
struct TPluginRig {
  std::unique_ptr<nimbrel::host::TPlugin> plugin;
  std::vector<float> inL = Noise(kBlock, 3), inR = Noise(kBlock, 4);
  std::vector<float> outL = std::vector<float>(kBlock), outR = outL;
  TPluginRig(const std::string &path, int type, int count) : plugin(nimbrel::host::TPlugin::Load(path)) {
    plugin->SetBlockSize(kBlock);
    plugin->Resume();
    plugin->SetParameterFromText(1, std::to_string(type));
    plugin->SetParameterFromText(0, std::to_string(count));
    plugin->SetParameterFromText(2, "13"); // exactly 13 Hz
  }
  // Each call processes the same input again and overwrites the outputs.
  void Block() {
    nimbrel::vst2::AEffect *e = plugin->RawEffect();
    float *in[2] = {inL.data(), inR.data()};
    float *out[2] = {outL.data(), outR.data()};
    e->processReplacing(e, in, out, kBlock);
  }
};

// A null `baseline` adds only "new/" entries.
void ComparePlugins(const char *baseline) {
  std::vector<std::unique_ptr<TPluginRig>> rigs;
  TContest contest;
  // The new and old rigs for each key are added next to each other, so every round measures them
  // back to back.
  for (int count : {8, 32})
    for (int type = 1; type <= 10; ++type) {
      const std::string key = std::to_string(type) + "/" + std::to_string(count);
      // Every type and count pair gets its own loaded instance.
      rigs.push_back(std::make_unique<TPluginRig>(kPlugin, type, count));
      TPluginRig *now = rigs.back().get();
      contest.Add(
          "new/" + key, [now] { now->Block(); }, kBlock);
      if (baseline) {
        rigs.push_back(std::make_unique<TPluginRig>(baseline, type, count));
        TPluginRig *old = rigs.back().get();
        contest.Add(
            "old/" + key, [old] { old->Block(); }, kBlock);
      }
    }
  contest.Run();
  std::printf("\n2. Twirlix through its entry, blocks of %d, M frames/s, best of %d\n", kBlock, gRepeats);
  if (baseline)
    std::printf("   baseline: %s\n", baseline);
  else
    std::printf("   no baseline (set NIMBREL_BASELINE_TWIRLIX to a Twirlix.so to compare with)\n");
  std::printf("%10s %10s %10s %8s %10s %10s %8s\n", "type", "8: now", "8: base", "ratio", "32: now", "32: base",
              "ratio");
  for (int type = 1; type <= 10; ++type) {
    // Types run from 1, hence `type - 1` into the table.
    std::printf("%10s", kTypeNames[type - 1]);
    for (int count : {8, 32}) {
      const std::string key = std::to_string(type) + "/" + std::to_string(count);
      // The rate times 1e-6 gives M frames/s. A ratio above 1 means the current build is faster
      // than the baseline.
      const double now = contest.Best("new/" + key) * 1e-6, old = contest.Best("old/" + key) * 1e-6;
      if (baseline)
        std::printf(" %10.2f %10.2f %7.2fx", now, old, now / old);
      else
        std::printf(" %10.2f %10s %8s", now, "-", "-");
    }
    std::printf("\n");
  }
}

// --- 3. The peer --------------------------------------------------------------------------------

// Power of `x` at `hz`, Blackman-Harris windowed, from `skip` on.
double PowerAt(const std::vector<float> &x, double hz, std::size_t skip) {
  // Only the `n` samples after `skip` enter, and the window spans exactly those.
  const std::size_t n = x.size() - skip;
  double re = 0.0, im = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    // `t` runs from 0 to 2π across the window. The four-term window is about 0.00006 at both ends
    // (0.35875 − 0.48829 + 0.14128 − 0.01168) and 1 in the middle.
    const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    // A single-frequency DFT term at any `hz`, not only at bin centres, with phase counted from
    // the window start.
    const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
    re += w * x[skip + i] * std::cos(phase);
    im -= w * x[skip + i] * std::sin(phase);
  }
  // Squared magnitude; its scale does not matter, since `RejectionDb` takes a ratio.
  return re * re + im * im;
}

// With a 1000 Hz carrier this compares power at 1013 Hz with power at 987 Hz. A power ratio of 1e6
// gives 60 dB, and a positive result means the upper image is stronger.
double RejectionDb(const std::vector<float> &wet, double carrier, std::size_t skip) {
  return 10.0 * std::log10(PowerAt(wet, carrier + kShiftHz, skip) / PowerAt(wet, carrier - kShiftHz, skip));
}

// Amplitude 0.5 at `kRate`.
std::vector<float> Sine(int n, double hz) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    v[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * hz * i / kRate));
  return v;
}

// Our "mono l" on a sine: the left output's wet half (2 x left - input) lies at F + f.
double OurRejection(int count, const std::vector<float> &sine) {
  // Type 6 is "mono l" (`kTypeNames[5]`).
  TPluginRig rig(kPlugin, 6, count);
  // The right input stays silent throughout.
  std::vector<float> wet(sine.size()), silence(kBlock, 0.0f), outL(kBlock), outR(kBlock);
  nimbrel::vst2::AEffect *e = rig.plugin->RawEffect();
  // Only whole blocks are processed: 4 s at 44100 Hz is 176400 samples, which gives 344 blocks
  // (176128 samples). `wet` keeps its zeros past that point.
  for (std::size_t at = 0; at + kBlock <= sine.size(); at += kBlock) {
    // `const_cast` is needed because the entry takes non-const channel pointers; the left pointer
    // moves with `at`.
    float *in[2] = {const_cast<float *>(sine.data()) + at, silence.data()};
    float *out[2] = {outL.data(), outR.data()};
    e->processReplacing(e, in, out, kBlock);
    for (int i = 0; i < kBlock; ++i)
      wet[at + static_cast<std::size_t>(i)] =
          2.0f * outL[static_cast<std::size_t>(i)] - sine[at + static_cast<std::size_t>(i)];
  }
  // Skips 22050 samples (half a second), so the filter's start-up lies outside the window.
  return RejectionDb(wet, 1000.0, static_cast<std::size_t>(kRate / 2));
}

#if NIMBREL_HAVE_LADSPA
// A raw LADSPA instance whose ports point into this object's own fields and buffers, so those must
// live as long as `handle`. `Load` goes through dlopen, descriptor lookup, instantiate, port
// connection and activate. On any failure it returns false and leaves what was set up for the
// destructor.
struct TPeer {
  void *library = nullptr;
  const LADSPA_Descriptor *descriptor = nullptr;
  LADSPA_Handle handle = nullptr;
  // `latency` also catches any port whose name is not matched below.
  LADSPA_Data shift = kShiftHz, latency = 0.0f;
  // The input is noise with seed 3, the same as `TPluginRig::inL`, so both speeds are taken on the
  // same signal.
  std::vector<float> in = Noise(kBlock, 3), down = std::vector<float>(kBlock), up = down;

  bool Load() {
    library = dlopen(kPeerPath, RTLD_NOW | RTLD_LOCAL);
    if (!library)
      return false;
    auto entry = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library, "ladspa_descriptor"));
    // Walks the descriptors until the entry returns null or the label matches. With no match,
    // `descriptor` ends null and `Load` fails.
    for (unsigned long i = 0; entry && (descriptor = entry(i)); ++i)
      if (std::strcmp(descriptor->Label, "bodeShifter") == 0)
        break;
    if (!descriptor)
      return false;
    handle = descriptor->instantiate(descriptor, static_cast<unsigned long>(kRate));
    if (!handle)
      return false;
    // Ports by their names: the shift control, the input, the two outputs, the latency.
    for (unsigned long p = 0; p < descriptor->PortCount; ++p) {
      const std::string name = descriptor->PortNames[p];
      // Ports are connected by name rather than by index; the audio ports get whole blocks of
      // `kBlock` floats.
      LADSPA_Data *where = name == "Frequency shift" ? &shift
                           : name == "Input"         ? in.data()
                           : name == "Down out"      ? down.data()
                           : name == "Up out"        ? up.data()
                                                     : &latency;
      descriptor->connect_port(handle, p, where);
    }
    // In LADSPA, `activate` may be absent.
    if (descriptor->activate)
      descriptor->activate(handle);
    return true;
  }
  // Reads `in` and writes `down` and `up`.
  void Block() { descriptor->run(handle, kBlock); }
  // Deactivate and cleanup run only when an instance exists, and `dlclose` comes last, since the
  // descriptor's functions live in the library.
  ~TPeer() {
    if (handle) {
      if (descriptor->deactivate)
        descriptor->deactivate(handle);
      descriptor->cleanup(handle);
    }
    if (library)
      dlclose(library);
  }
};

// Copies the sine into the peer's input block by block and collects the "Up out" port, taking it
// as the F+f output.
double PeerRejection(TPeer &peer, const std::vector<float> &sine) {
  std::vector<float> up(sine.size());
  for (std::size_t at = 0; at + kBlock <= sine.size(); at += kBlock) {
    // This overwrites the noise in `peer.in`, so the peer's speed must be measured first;
    // `ComparePeer` runs the contest before this.
    std::copy_n(sine.begin() + static_cast<std::ptrdiff_t>(at), kBlock, peer.in.begin());
    peer.Block();
    std::copy_n(peer.up.begin(), kBlock, up.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return RejectionDb(up, 1000.0, static_cast<std::size_t>(kRate / 2));
}
#endif

void ComparePeer() {
  std::printf("\n3. Peer: LADSPA \"Bode frequency shifter\" against \"mono l\", shift %.0f Hz, blocks of %d\n",
              kShiftHz, kBlock);
#if NIMBREL_HAVE_LADSPA
  TPeer peer;
  if (!peer.Load()) {
    std::printf("   skipped: %s is not installed (package swh-plugins)\n", kPeerPath);
    return;
  }
  TPluginRig ours8(kPlugin, 6, 8), ours32(kPlugin, 6, 32);
  TContest contest;
  // The lambdas capture locals by reference; those locals outlive `contest.Run()`.
  contest.Add(
      "peer", [&peer] { peer.Block(); }, kBlock);
  contest.Add(
      "ours8", [&ours8] { ours8.Block(); }, kBlock);
  contest.Add(
      "ours32", [&ours32] { ours32.Block(); }, kBlock);
  contest.Run();
  const double p = contest.Best("peer"), o8 = contest.Best("ours8"), o32 = contest.Best("ours32");
  std::printf("   M frames/s, best of %d: peer %.2f, \"mono l\" at 8 coefficients %.2f (%.2fx the peer), at 32 %.2f "
              "(%.2fx)\n",
              gRepeats, p * 1e-6, o8 * 1e-6, o8 / p, o32 * 1e-6, o32 / p);
  // 4 s of a 1 kHz sine: 176400 samples.
  const std::vector<float> sine = Sine(static_cast<int>(kRate) * 4, 1000.0);
  std::printf(
      "   image rejection on a 1 kHz sine, power at F+f over F-f: peer %.1f dB, ours at 8 coefficients %.1f dB, "
      "at 32 %.1f dB\n",
      PeerRejection(peer, sine), OurRejection(8, sine), OurRejection(32, sine));
#else
  std::printf("   skipped: built without ladspa.h (package ladspa-sdk)\n");
#endif
}

// Unknown arguments are ignored. Values are clamped, so `--repeats=abc` (`atoi` gives 0) becomes 1
// and `--ms=0` becomes 1.
int Run(int argc, char **argv) {
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // `rfind(prefix, 0) == 0` is a prefix test; the offsets 10 and 5 skip the prefixes.
    if (a.rfind("--repeats=", 0) == 0)
      gRepeats = std::max(1, std::atoi(a.c_str() + 10));
    else if (a.rfind("--ms=", 0) == 0)
      gMilliseconds = std::max(1.0, std::atof(a.c_str() + 5));
    else if (a == "--quick")
      quick = true;
  }
  const char *baseline = std::getenv("NIMBREL_BASELINE_TWIRLIX");
  // An empty variable counts as unset.
  if (baseline && *baseline == '\0')
    baseline = nullptr;
  // An exception, for instance from loading a library, prints its message and exits with 1, and
  // the remaining sections do not run.
  try {
    CompareSplitter(quick);
    ComparePlugins(baseline);
    ComparePeer();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "bench_spin_compare: %s\n", e.what());
    return 1;
  }
  return 0;
}

} // namespace

} // namespace nimbrel::bench

int main(int argc, char **argv) { return nimbrel::bench::Run(argc, argv); }
