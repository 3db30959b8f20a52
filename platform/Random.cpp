// A 64-bit permuted congruential generator (PCG-XSH-RR 64/32): small state,
// good statistical quality, the same sequence on every platform for a seed.
#include "platform/Random.h"

#include <chrono>
#include <mutex>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace nimbrel::platform {
namespace {

class TGenerator {
public:
  // Seeding zeroes the state, steps it, adds the seed and steps again. The same seed therefore
  // always gives the same sequence, and seeded_ stops Random from seeding on its own.
  void Seed(std::uint64_t seed) {
    state_ = 0;
    Next();
    state_ += seed;
    Next();
    seeded_ = true;
  }

  std::uint32_t Next() {
    const std::uint64_t old = state_;
    // The returned value is built from the state before this step.
    state_ = old * 6364136223846793005ULL + kIncrement;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    // The top five bits give a rotation of 0..31. The mask turns a shift of 32 into 0 when rot is
    // 0, since shifting a 32-bit value by 32 is undefined.
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

  bool seeded() const { return seeded_; }

private:
  static constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
  std::uint64_t state_ = 0;
  bool seeded_ = false;
};

// Function-local statics are built on their first call, so every caller shares this one lock and
// one generator.
std::mutex &GeneratorMutex() {
  static std::mutex mutex;
  return mutex;
}

TGenerator &TheGenerator() {
  static TGenerator generator;
  return generator;
}

std::uint64_t CounterSeed() {
#if defined(_WIN32)
  // The high-resolution performance counter; the millisecond tick count on a
  // system that has none.
  LARGE_INTEGER counter;
  // A counter that reads zero is treated as unavailable.
  if (::QueryPerformanceCounter(&counter) && counter.QuadPart != 0)
    return static_cast<std::uint64_t>(counter.QuadPart);
  return static_cast<std::uint64_t>(::GetTickCount());
#else
  return static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
#endif
}

} // namespace

void Randomize() {
  std::lock_guard<std::mutex> lock(GeneratorMutex());
  TheGenerator().Seed(CounterSeed());
}

void SetRandomSeed(std::uint64_t seed) {
  std::lock_guard<std::mutex> lock(GeneratorMutex());
  TheGenerator().Seed(seed);
}

int Random(int n) {
  // Returns before taking the lock, so the generator does not advance.
  if (n <= 0)
    return 0;
  std::lock_guard<std::mutex> lock(GeneratorMutex());
  TGenerator &g = TheGenerator();
  if (!g.seeded())
    g.Seed(CounterSeed());
  // Lemire's multiply-and-reject: uniform over 0..n-1 without modulo bias.
  const auto range = static_cast<std::uint32_t>(n);
  // The high 32 bits of Next() times n lie in 0..n-1. With n = 3 and Next() = 0x80000000, the
  // product is 0x180000000, which gives 1.
  std::uint64_t product = static_cast<std::uint64_t>(g.Next()) * range;
  auto low = static_cast<std::uint32_t>(product);
  // The modulo is only needed when low falls below n, so most calls skip it.
  if (low < range) {
    // The threshold is 2^32 mod n, which is 1 for n = 3. Rejecting low values under it leaves
    // every result with the same number of inputs.
    const std::uint32_t threshold = static_cast<std::uint32_t>(-range) % range;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(g.Next()) * range;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(product >> 32);
}

} // namespace nimbrel::platform
