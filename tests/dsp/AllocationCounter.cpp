#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace nimbrel::test {
namespace {
std::atomic<bool> gArmed{false};
std::atomic<std::size_t> gCount{0};
} // namespace
} // namespace nimbrel::test

// Replacements of the plain global allocation functions (they must be global);
// the array and nothrow forms of the standard library forward to these.
void* operator new(std::size_t size) {
  if (nimbrel::test::gArmed.load(std::memory_order_relaxed))
    nimbrel::test::gCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace nimbrel::test {

TAllocationWatch::TAllocationWatch() {
  gCount.store(0);
  gArmed.store(true);
}
TAllocationWatch::~TAllocationWatch() { gArmed.store(false); }
std::size_t TAllocationWatch::Count() const { return gCount.load(); }

} // namespace nimbrel::test
