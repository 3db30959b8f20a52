// The process-wide random generator drawn from several threads at once (a test
// that starts threads: run under ThreadSanitizer with the label threads).
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace nimbrel::test {

namespace {

TEST(Random, SharedSafelyBetweenThreads) {
  platform::SetRandomSeed(99);
  std::vector<std::thread> threads;
  std::array<bool, 4> ok{};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &ok] {
      bool good = true;
      for (int i = 0; i < 20000; ++i) {
        const int v = platform::Random(10);
        good = good && v >= 0 && v < 10;
        if (i % 5000 == 0)
          platform::Randomize();
      }
      ok[t] = good;
    });
  for (auto &th : threads)
    th.join();
  for (bool b : ok)
    EXPECT_TRUE(b);
}

} // namespace

} // namespace nimbrel::test
