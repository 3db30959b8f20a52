// The audio entries never wait for the editor: while one thread's editor-open
// request is held in the middle of its work (inside the window backend's
// connection to the display, a StalledXServer), another thread's
// setParameter, getParameter and processReplacing calls all return.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/realtime/RawPlugin.h"
#include "tests/realtime/StalledXServer.h"

namespace nimbrel::test {

namespace realtime {
namespace {

using namespace std::chrono_literals;

vst2::VstIntPtr NIMBREL_VSTCALL QuietHost(vst2::AEffect *, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr,
                                          void *, float) {
  return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

class EntriesNeverWaitThreads : public testing::TestWithParam<TKind> {};

INSTANTIATE_TEST_SUITE_P(Plugins, EntriesNeverWaitThreads, testing::ValuesIn(kBothPlugins),
                         [](const testing::TestParamInfo<TKind> &info) { return std::string(Name(info.param)); });

TEST_P(EntriesNeverWaitThreads, AudioEntriesReturnWhileAnEditorOpenIsHeld) {
  TStalledXServer display;
  ASSERT_TRUE(display.Listening()) << "no socket for the stalled display";
  TRawPlugin plugin(GetParam(), &QuietHost);
  ASSERT_NE(plugin.Effect(), nullptr);
  vst2::AEffect *e = plugin.Effect();

  std::atomic<vst2::VstIntPtr> opened{-1};
  std::thread gui([&] {
    void *parent = reinterpret_cast<void *>(std::uintptr_t{0x400001}); // any window: the connection comes first
    opened = plugin.Dispatch(vst2::effEditOpen, 0, 0, parent);
  });
  // Once the display has its client, the open request is inside the backend
  // and stays there until the client is dropped.
  const bool held = display.AwaitClient(10s);

  std::mutex m;
  std::condition_variable cv;
  bool audioDone = false;
  std::thread audio([&] {
    TBlock block(256);
    for (int round = 0; round < 40; ++round) {
      for (int p = 0; p < e->numParams; ++p) {
        e->setParameter(e, p, static_cast<float>((round * 7 + p * 3) % 11) / 10.0f);
        (void)e->getParameter(e, p);
      }
      e->processReplacing(e, block.ins, block.outs, block.frames);
    }
    std::lock_guard lock(m);
    audioDone = true;
    cv.notify_all();
  });
  bool returned = false;
  {
    std::unique_lock lock(m);
    returned = cv.wait_for(lock, 10s, [&] { return audioDone; });
  }
  const vst2::VstIntPtr stillOpening = opened.load();
  display.DropClient(); // the held open ends (no display: answer 0), whatever happened
  gui.join();
  audio.join();

  ASSERT_TRUE(held) << "the editor never reached the display";
  EXPECT_TRUE(returned) << "the audio entries waited for the editor being opened on another thread";
  EXPECT_EQ(stillOpening, -1) << "the open was not held while the audio entries ran";
  EXPECT_EQ(opened.load(), 0) << "an editor without a display does not open";
  // The instance still works: a block through it.
  TBlock block(64);
  e->processReplacing(e, block.ins, block.outs, block.frames);
}

} // namespace
} // namespace realtime

} // namespace nimbrel::test
