// run() and connect_port() as a hard real-time host needs them, checked the way
// an LV2 linter checks them: each bundle is loaded through lilv, instantiated
// and activated, and while the thread calls connect_port() and run() (and
// only then) this program counts that thread's heap calls (malloc and its
// relatives, free; operator new and delete come down to them) and its calls
// that can wait (mutex, rwlock and condition waits, semaphores, sleeps,
// yields, raw system calls such as futex waits). The program interposes those
// functions (tests/support/CountingAllocator.cpp, CountingWaits.cpp); the
// bundles bind to its definitions.
//
// Both bundles declare lv2:hardRTCapable: with steady ports and with changing
// ports alike, run() must call none of them (a changed port is one parameter
// application, which never waits).
#include <gtest/gtest.h>

#include <lilv/lilv.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "tests/lv2/LilvHost.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/CountingWaits.h"
#include "tests/support/Signals.h"

namespace nimbrel::test {

namespace {

using lv2test::TInstance;
using lv2test::TWorld;

// What the calling thread did while counting was on.
struct TCounts {
  long allocations = 0, frees = 0;
  TWaitCounts waits;

  long Total() const { return allocations + frees + waits.Total(); }
  std::string Describe() const {
    return "allocations " + std::to_string(allocations) + ", frees " + std::to_string(frees) +
           ", waits: " + waits.Describe();
  }
  TCounts &operator+=(const TCounts &more) {
    allocations += more.allocations;
    frees += more.frees;
    waits.mutexLocks += more.waits.mutexLocks;
    waits.rwLocks += more.waits.rwLocks;
    waits.condWaits += more.waits.condWaits;
    waits.semWaits += more.waits.semWaits;
    waits.sleeps += more.waits.sleeps;
    waits.syscalls += more.waits.syscalls;
    return *this;
  }
};

// Counts what the calling thread does in `body`.
template <class TBody> TCounts Counted(TBody body) {
  const long allocations = CountedAllocations(), frees = CountedFrees();
  const TWaitCounts waits = CountedWaits();
  CountAllocationsOnThisThread(true);
  CountWaitsOnThisThread(true);
  body();
  CountWaitsOnThisThread(false);
  CountAllocationsOnThisThread(false);
  TCounts c;
  c.allocations = CountedAllocations() - allocations;
  c.frees = CountedFrees() - frees;
  c.waits = CountedWaits() - waits;
  return c;
}

bool Declares(TWorld &world, const LilvPlugin *plugin, const char *featureUri) {
  LilvNode *feature = lilv_new_uri(world.Raw(), featureUri);
  const bool declared = lilv_plugin_has_feature(plugin, feature);
  lilv_node_free(feature);
  return declared;
}

// The values a host could send to control port `index`: its minimum, maximum,
// default, the middle of its range and its scale points, each different from
// the one before.
std::vector<float> PortValues(const LilvPlugin *plugin, std::uint32_t index) {
  const LilvPort *port = lilv_plugin_get_port_by_index(plugin, index);
  LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
  lilv_port_get_range(plugin, port, &def, &min, &max);
  const float lo = lilv_node_as_float(min), hi = lilv_node_as_float(max);
  std::vector<float> values{lo, hi, lilv_node_as_float(def), lo + (hi - lo) / 2};
  lilv_node_free(def);
  lilv_node_free(min);
  lilv_node_free(max);
  LilvScalePoints *points = lilv_port_get_scale_points(plugin, port);
  LILV_FOREACH(scale_points, it, points)
  values.push_back(lilv_node_as_float(lilv_scale_point_get_value(lilv_scale_points_get(points, it))));
  lilv_scale_points_free(points);
  std::vector<float> changes;
  for (float v : values)
    if (changes.empty() || changes.back() != v)
      changes.push_back(v);
  return changes;
}

struct TCase {
  const char *name, *uri;
  friend void PrintTo(const TCase &c, std::ostream *out) { *out << c.name; }
};

class Lv2RunRealtime : public testing::TestWithParam<TCase> {
protected:
  void SetUp() override {
    if (!CountingAvailable() || !CountingWaitsAvailable())
      GTEST_SKIP() << "a sanitizer's runtime owns malloc and the waiting calls: nothing to count";
    // The counters see this thread's calls ...
    static void *volatile kept = nullptr;
    std::mutex probe;
    const TCounts own = Counted([&] {
      kept = std::malloc(24);
      std::free(kept);
      probe.lock();
      probe.unlock();
    });
    ASSERT_EQ(own.allocations, 1);
    ASSERT_EQ(own.frees, 1);
    ASSERT_EQ(own.waits.mutexLocks, 1);
    // ... and the bundle's: making the module allocates.
    TCounts made = Counted([&] { instance_ = std::make_unique<TInstance>(world_, GetParam().uri, 48000.0); });
    ASSERT_GT(made.allocations, 0) << "the bundle's calls are not counted: " << made.Describe();
    plugin_ = instance_->Plugin();
    instance_->Activate();
    // A first block applies every port, as it does for a fresh instance.
    const std::vector<float> left = Noise(kFrames, 1, 0.5f), right = Noise(kFrames, 2, 0.5f);
    std::vector<float> outLeft, outRight;
    instance_->Render(left, right, kFrames, outLeft, outRight);
  }

  // A counted round: every port connected again to its storage, then run().
  TCounts Run(std::uint32_t frames) {
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin_);
    std::vector<float *> storage;
    for (std::uint32_t i = 0; i < ports; ++i)
      storage.push_back(instance_->Storage(i));
    return Counted([&] {
      for (std::uint32_t i = 0; i < ports; ++i)
        lilv_instance_connect_port(instance_->Raw(), i, storage[i]);
      lilv_instance_run(instance_->Raw(), frames);
    });
  }

  static constexpr int kFrames = 4096;
  TWorld world_;
  std::unique_ptr<TInstance> instance_;
  const LilvPlugin *plugin_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Editions, Lv2RunRealtime,
                         testing::Values(TCase{"Twirlix", lv2test::kTwirlixUri},
                                         TCase{"Quorlin", lv2test::kQuorlinUri}),
                         [](const testing::TestParamInfo<TCase> &info) { return std::string(info.param.name); });

// Blocks of one frame, of the maximum block length told, and longer than it
// (run() splits those), with the same port values.
TEST_P(Lv2RunRealtime, RunWithSteadyPortsNeitherAllocatesNorWaits) {
  TCounts all;
  for (std::uint32_t frames : {1u, 64u, 4096u, 5000u, 16384u, 256u})
    for (int round = 0; round < 3; ++round)
      all += Run(frames);
  EXPECT_EQ(all.Total(), 0) << all.Describe();
}

// Every control port through its range and scale points, one change per
// block, as automation does.
TEST_P(Lv2RunRealtime, RunWithChangedPortsIsHardRealTime) {
  TCounts all;
  long changes = 0;
  const std::uint32_t ports = lilv_plugin_get_num_ports(plugin_);
  LilvNode *control = lilv_new_uri(world_.Raw(), LV2_CORE__ControlPort);
  for (std::uint32_t i = 0; i < ports; ++i) {
    if (!lilv_port_is_a(plugin_, lilv_plugin_get_port_by_index(plugin_, i), control))
      continue;
    for (float value : PortValues(plugin_, i)) {
      *instance_->Storage(i) = value;
      all += Run(256);
      ++changes;
    }
  }
  lilv_node_free(control);
  ASSERT_GT(changes, 2);

  EXPECT_TRUE(Declares(world_, plugin_, LV2_CORE__hardRTCapable)) << GetParam().name;
  EXPECT_EQ(all.Total(), 0) << GetParam().name << ": run() with " << changes << " port changes made "
                            << all.Describe();
}

} // namespace

} // namespace nimbrel::test
