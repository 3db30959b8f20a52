// A host that marshals the plug-in's callbacks to its GUI thread: the
// automation notice and the display refresh, when they come on another thread,
// wait in the host until its GUI thread has made a dispatcher call of its own.
// The plug-in must never hold, during such a callback, anything that GUI call
// needs, or the two threads wait for each other for good. Here the wait is
// bounded: a callback that waits 10 s in vain counts as a deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/realtime/RawPlugin.h"

namespace nimbrel::test {

namespace realtime {
namespace {

using namespace std::chrono_literals;

// The host's side: its GUI thread and what that thread has done.
struct TMarshallingHost {
  std::mutex mutex;
  std::condition_variable changed;
  std::thread::id guiThread;
  long guiCallsBegun = 0;
  long guiCallsDone = 0;
  int waited = 0;    // callbacks that waited for the GUI thread and were served
  int deadlocks = 0; // callbacks whose GUI call never came

  // On a thread other than the GUI thread: wait until the GUI thread has
  // finished a dispatcher call that it began after this point.
  void Marshal() {
    std::unique_lock lock(mutex);
    if (std::this_thread::get_id() == guiThread)
      return;
    const long after = guiCallsBegun;
    if (changed.wait_for(lock, 10s, [&] { return guiCallsDone > after && guiCallsBegun > after; }))
      ++waited;
    else
      ++deadlocks;
  }
  template <class F> void GuiCall(F &&call) {
    {
      std::lock_guard lock(mutex);
      ++guiCallsBegun;
    }
    call();
    std::lock_guard lock(mutex);
    ++guiCallsDone;
    changed.notify_all();
  }
};

TMarshallingHost *gHost = nullptr;

vst2::VstIntPtr NIMBREL_VSTCALL Host(vst2::AEffect *, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void *,
                                     float) {
  if (opcode == vst2::audioMasterVersion)
    return 2400;
  if ((opcode == vst2::audioMasterAutomate || opcode == vst2::audioMasterUpdateDisplay) && gHost != nullptr)
    gHost->Marshal();
  return 0;
}

class HostCallbackThreads : public testing::TestWithParam<TKind> {
protected:
  void SetUp() override { gHost = &host; }
  void TearDown() override { gHost = nullptr; }
  TMarshallingHost host;
};

INSTANTIATE_TEST_SUITE_P(Plugins, HostCallbackThreads, testing::ValuesIn(kBothPlugins),
                         [](const testing::TestParamInfo<TKind> &info) { return std::string(Name(info.param)); });

// The worker makes the calls that bring a notice or a refresh (Quorlin: every
// set-parameter; Twirlix: a text value and a program selection); the GUI
// thread meanwhile presses the editor's controls (which set parameters on the
// GUI thread), sets a value by text, and idles.
TEST_P(HostCallbackThreads, CallbacksThatWaitForTheGuiThreadAreServed) {
  const TKind kind = GetParam();
  TRawPlugin plugin(kind, &Host);
  ASSERT_NE(plugin.Effect(), nullptr);
  vst2::AEffect *e = plugin.Effect();
  host.guiThread = std::this_thread::get_id();
  ASSERT_TRUE(plugin.OpenHeadlessEditor());

  constexpr int kRounds = 12;
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      if (kind == TKind::kQuorlin) {
        e->setParameter(e, 0, static_cast<float>(i % 2));
      } else {
        plugin.SetFromText(2, i % 2 ? "3" : "4");
        plugin.Dispatch(vst2::effSetProgram, 0, i % 6);
        e->setParameter(e, 1, static_cast<float>(i % 10) / 9.0f);
      }
    }
    workerDone = true;
  });
  // The GUI thread: everything a host's window thread does, until the worker is through.
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  for (int i = 0; !workerDone && std::chrono::steady_clock::now() < giveUp; ++i) {
    host.GuiCall([&] {
      if (kind == TKind::kQuorlin)
        plugin.Click(392, i % 2 ? 157 : 126); // the RMS and Peak areas
      else
        plugin.Click(62, 24); // the type label
    });
    host.GuiCall([&] { plugin.SetFromText(0, i % 2 ? "1" : "0"); });
    host.GuiCall([&] { plugin.Dispatch(vst2::effEditIdle); });
    std::this_thread::sleep_for(1ms);
  }
  worker.join();
  plugin.Dispatch(vst2::effEditClose);

  EXPECT_EQ(host.deadlocks, 0) << "callbacks waited in vain for the GUI thread, which waited for the plug-in";
  EXPECT_GE(host.waited, kRounds) << "the worker's calls brought too few callbacks to tell";
}

} // namespace
} // namespace realtime

} // namespace nimbrel::test
