// The four audio entries allocate nothing: after the first block, a thread
// that calls setParameter (every parameter, values that redesign splitters,
// switch types and modes, move the LFO), getParameter, processReplacing and
// process makes no heap allocation, with the editor open on another thread
// (which idles meanwhile) and with it closed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/realtime/RawPlugin.h"
#include "tests/support/CountingAllocator.h"

namespace nimbrel::test {

namespace realtime {
namespace {

using namespace std::chrono_literals;

std::atomic<long> gNotices{0};

// Answers without allocating; counts the notices it is sent.
vst2::VstIntPtr NIMBREL_VSTCALL CountingHost(vst2::AEffect *, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr,
                                             void *, float) {
  if (opcode == vst2::audioMasterAutomate)
    gNotices.fetch_add(1, std::memory_order_relaxed);
  return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

// One round of the four entries with values that make the handlers work.
void Round(vst2::AEffect *e, TBlock &block, int round) {
  for (int p = 0; p < e->numParams; ++p) {
    const float v = static_cast<float>((round * 5 + p * 7) % 32) / 31.0f;
    e->setParameter(e, p, v);
    (void)e->getParameter(e, p);
  }
  e->processReplacing(e, block.ins, block.outs, block.frames);
  e->process(e, block.ins, block.outs, block.frames);
}

// The allocations the audio thread makes in `rounds` rounds after its first,
// going on (up to ten seconds) until `enough` says the rounds overlapped what
// the test needs to see happen meanwhile.
template <typename TEnough> long AudioThreadAllocations(vst2::AEffect *e, int rounds, TEnough enough) {
  long counted = -1;
  std::thread audio([&] {
    TBlock block(256);
    Round(e, block, 0); // the first block
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    const TCountedAllocations counting;
    for (int r = 1; r <= rounds || (!enough() && std::chrono::steady_clock::now() < deadline); ++r)
      Round(e, block, r);
    counted = counting.Count();
  });
  audio.join();
  return counted;
}

long AudioThreadAllocations(vst2::AEffect *e, int rounds) {
  return AudioThreadAllocations(e, rounds, [] { return true; });
}

class EntryAllocationThreads : public testing::TestWithParam<TKind> {};

INSTANTIATE_TEST_SUITE_P(Plugins, EntryAllocationThreads, testing::ValuesIn(kBothPlugins),
                         [](const testing::TestParamInfo<TKind> &info) { return std::string(Name(info.param)); });

TEST_P(EntryAllocationThreads, NoAllocationInTheAudioEntriesWithTheEditorOpenOrClosed) {
  if (!CountingAvailable())
    GTEST_SKIP() << "a sanitizer's allocator is in place: nothing to count";
  TRawPlugin plugin(GetParam(), &CountingHost);
  ASSERT_NE(plugin.Effect(), nullptr);
  vst2::AEffect *e = plugin.Effect();

  // The counter sees what it should: one allocation on a counting thread.
  static void *volatile kept = nullptr;
  long probe = 0;
  {
    const TCountedAllocations counting;
    kept = std::malloc(24);
    probe = counting.Count();
  }
  std::free(kept);
  ASSERT_EQ(probe, 1);

  EXPECT_EQ(AudioThreadAllocations(e, 200), 0) << "editor closed";

  ASSERT_TRUE(plugin.OpenHeadlessEditor());
  // The window's thread idles while the audio thread works.
  std::atomic<bool> stop{false};
  std::thread window([&] {
    while (!stop) {
      plugin.Dispatch(vst2::effEditIdle);
      std::this_thread::sleep_for(1ms);
    }
  });
  const long notices = gNotices.load();
  const bool meter = GetParam() == TKind::kQuorlin;
  const long withEditor = AudioThreadAllocations(e, 200, [&] { return !meter || gNotices.load() > notices; });
  stop = true;
  window.join();
  EXPECT_EQ(withEditor, 0) << "editor open on another thread";
  if (meter) {
    EXPECT_GT(gNotices.load(), notices) << "the meter's notices went to the host meanwhile";
  }
  plugin.Dispatch(vst2::effEditIdle); // the editor takes up what changed
  plugin.Dispatch(vst2::effEditClose);
  EXPECT_EQ(AudioThreadAllocations(e, 50), 0) << "editor closed again";
}

} // namespace
} // namespace realtime

} // namespace nimbrel::test
