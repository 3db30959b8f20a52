// The toolkit's tests that start threads (run under ThreadSanitizer with the
// label threads): the process-wide font registry used from several at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "gui/FontRegistry.h"

namespace nimbrel::test {

using namespace gui;

namespace {

const std::string kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

} // namespace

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
  for (auto &t : threads)
    t.join();
  EXPECT_EQ(reg.ReferenceCount(kMono), 0);
  EXPECT_EQ(reg.Find("DejaVu Sans Mono"), nullptr);
}

} // namespace nimbrel::test
