#pragma once
// What the spin editor shows, as the module's change handlers last accepted
// it: the process type, the coefficient count, and the LFO speed with its
// frequency. The handlers write (inside their applications, so one at a time,
// on any thread, the audio thread included: plain atomic stores, nothing
// else); the editor reads on its own thread at each tick and shows what it has
// not yet taken.
//
// Each value carries the number of acceptances so far (0: none yet), so the
// editor sees a value accepted again as a new write: the type label, say,
// follows a host that sets the type the label's index already left.
#include <atomic>
#include <bit>
#include <cstdint>

namespace nimbrel::twirlix {

class TSpinEditorValues {
public:
  struct TSnapshot {
    std::uint32_t typeGeneration = 0;
    std::int32_t type = 0;
    std::uint32_t countGeneration = 0;
    std::int32_t count = 0;
    std::uint32_t speedGeneration = 0;
    float x = 0.0f; // LFO Speed, parameter units
    float f = 0.0f; // its frequency, Hz
  };

  void AcceptType(std::int32_t m) { Accept(type_, m); }
  void AcceptCount(std::int32_t n) { Accept(count_, n); }
  // The pair goes first, then its generation: a reader that sees the
  // generation sees this pair or a newer one.
  void AcceptSpeed(float x, float f) {
    speed_.store(Pack(std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(f)), std::memory_order_relaxed);
    speedGeneration_.store(speedGeneration_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }

  TSnapshot Read() const {
    TSnapshot s;
    const std::uint64_t type = type_.load(std::memory_order_acquire);
    const std::uint64_t count = count_.load(std::memory_order_acquire);
    s.speedGeneration = speedGeneration_.load(std::memory_order_acquire);
    const std::uint64_t speed = speed_.load(std::memory_order_relaxed);
    s.typeGeneration = High(type);
    s.type = static_cast<std::int32_t>(Low(type));
    s.countGeneration = High(count);
    s.count = static_cast<std::int32_t>(Low(count));
    s.x = std::bit_cast<float>(High(speed));
    s.f = std::bit_cast<float>(Low(speed));
    return s;
  }

private:
  static std::uint64_t Pack(std::uint32_t high, std::uint32_t low) { return (std::uint64_t{high} << 32) | low; }
  static std::uint32_t High(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }
  static std::uint32_t Low(std::uint64_t v) { return static_cast<std::uint32_t>(v); }
  static void Accept(std::atomic<std::uint64_t> &slot, std::int32_t value) {
    const std::uint32_t generation = High(slot.load(std::memory_order_relaxed)) + 1;
    slot.store(Pack(generation, static_cast<std::uint32_t>(value)), std::memory_order_release);
  }

  std::atomic<std::uint64_t> type_{0};  // generation, type
  std::atomic<std::uint64_t> count_{0}; // generation, count
  std::atomic<std::uint64_t> speed_{0}; // x, f
  std::atomic<std::uint32_t> speedGeneration_{0};
};

} // namespace nimbrel::twirlix
