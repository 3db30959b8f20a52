// The toolkit's tests that start threads (run under ThreadSanitizer with the
// label threads): the editor's hand-over queue fed from another thread, and the
// process-wide font registry used from several at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gui/FontRegistry.h"
#include "gui/Form.h"

using namespace gui;

namespace {

const std::string kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

} // namespace

TEST(PostQueue, OtherThreadsHandOverAndLateCallsAreDropped) {
  auto form = std::make_unique<TForm>();
  int applied = 0; // touched only on this (the editor's) thread
  std::atomic<bool> done{false};
  std::thread poster([&, queue = form->PostQueue()] {
    for (int i = 0; i < 1000; ++i) queue->Post([&applied] { ++applied; });
    done = true;
  });
  while (!done) form->RunPosted();
  poster.join();
  form->RunPosted();
  EXPECT_EQ(applied, 1000);
  // A throwing call does not stop the others.
  form->Post([] { throw std::runtime_error("boom"); });
  form->Post([&] { ++applied; });
  EXPECT_EQ(form->RunPosted(), 2);
  EXPECT_EQ(applied, 1001);
  // A poster that kept the queue beyond the form's life is refused.
  const std::shared_ptr<TPostQueue> kept = form->PostQueue();
  form->Post([&] { ++applied; });
  form.reset();
  EXPECT_FALSE(kept->Post([&] { ++applied; }));
  EXPECT_EQ(kept->RunPending(), 0);
  EXPECT_EQ(applied, 1001);
}

TEST(FontRegistry, ConcurrentRegistrationKeepsCountsRight) {
  TFontRegistry &reg = TFontRegistry::Instance();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(reg.Register(kMono));
        (void)reg.Resolve("DejaVu Sans Mono");
        ASSERT_TRUE(reg.Unregister(kMono));
      }
    });
  for (auto &t : threads) t.join();
  EXPECT_EQ(reg.ReferenceCount(kMono), 0);
  EXPECT_EQ(reg.Find("DejaVu Sans Mono"), nullptr);
}
