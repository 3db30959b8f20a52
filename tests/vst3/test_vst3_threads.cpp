// A VST 3 host's threads at once: the audio thread processes blocks with
// parameter queues (values, program changes, the bypass) while the host's UI
// thread sets values on the controller, reads their texts (those of values
// the module does not hold included), saves and restores the state, and asks
// for the editor's size. Nothing may fail, hang or (under ThreadSanitizer)
// race; afterwards the instance still gives a state it accepts back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/Signals.h"
#include "tests/vst3/Vst3Host.h"

namespace nimbrel::test {

namespace {

using namespace vst3host;

class Vst3Threads : public testing::TestWithParam<const char *> {};

TEST_P(Vst3Threads, AudioAndUiThreadsAtOnce) {
  TModule module(BundlePath(GetParam()));
  TInstance p(module);
  p.Start(48000.0, 256);
  const int32 count = p.Controller()->getParameterCount();
  std::vector<ParamID> ids;
  for (int32 i = 0; i < count; ++i)
    ids.push_back(p.IdAt(i));

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    const std::vector<float> l = Noise(256, 1, 0.5f), r = Noise(256, 2, 0.5f);
    std::vector<float> ol(256), orr(256);
    TNoise choice(5, 1.0f);
    while (!stop.load() || blocks.load() < 200) {
      TParameterChanges changes;
      const ParamID id = ids[static_cast<std::size_t>(blocks.load()) % ids.size()];
      changes.Add(id, 17, 0.5 + 0.5 * choice.Next());
      changes.Add(id, 200, 0.5 + 0.5 * choice.Next());
      if (p.Process(l.data(), r.data(), ol.data(), orr.data(), 256, &changes) != kResultOk)
        ADD_FAILURE() << "process refused a block";
      blocks.fetch_add(1);
    }
  });

  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int rounds = 0;
  TNoise noise(9, 1.0f);
  while (std::chrono::steady_clock::now() < end || rounds < 50) {
    const ParamID id = ids[static_cast<std::size_t>(rounds) % ids.size()];
    const ParamValue v = 0.5 + 0.5 * noise.Next();
    EXPECT_EQ(p.Controller()->setParamNormalized(id, v), kResultOk);
    EXPECT_NE(p.Display(id, v), "<refused>");
    EXPECT_NE(p.Display(id, p.Controller()->getParamNormalized(id)), "<refused>");
    const std::vector<std::uint8_t> state = p.State();
    EXPECT_EQ(p.SetState(state), kResultOk);
    if (rounds % 10 == 0) {
      if (IPlugView *view = p.Controller()->createView("editor")) {
        ViewRect size{};
        EXPECT_EQ(view->getSize(&size), kResultOk);
        view->release();
      }
    }
    ++rounds;
  }
  stop.store(true);
  audio.join();
  EXPECT_GE(blocks.load(), 200);
  const std::vector<std::uint8_t> last = p.State();
  EXPECT_EQ(p.SetState(last), kResultOk);
}

INSTANTIATE_TEST_SUITE_P(Bundles, Vst3Threads, testing::Values("Twirlix", "Quorlin"));

} // namespace

} // namespace nimbrel::test
