#include "tests/support/CountingAllocator.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "tests/support/Sanitized.h"

namespace nimbrel::test {
namespace {
// A program's own thread-local lives in static TLS: reading it allocates nothing.
thread_local bool tCounting = false;
std::atomic<long> gCounted{0};
std::atomic<long> gFreed{0};

[[maybe_unused]] void Count() { // unused where a sanitizer owns malloc
  if (tCounting)
    gCounted.fetch_add(1, std::memory_order_relaxed);
}
[[maybe_unused]] void CountFree(void *p) {
  if (tCounting && p != nullptr)
    gFreed.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

void CountAllocationsOnThisThread(bool on) { tCounting = on; }
long CountedAllocations() { return gCounted.load(std::memory_order_relaxed); }
long CountedFrees() { return gFreed.load(std::memory_order_relaxed); }

#if defined(NIMBREL_TEST_SANITIZED)
bool CountingAvailable() { return false; }
} // namespace nimbrel::test
#else
bool CountingAvailable() { return true; }
} // namespace nimbrel::test

// glibc's own allocator under its exported second names.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *p, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *p);

void *malloc(std::size_t size) {
  nimbrel::test::Count();
  return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size) {
  nimbrel::test::Count();
  return __libc_calloc(count, size);
}
void *realloc(void *p, std::size_t size) {
  nimbrel::test::Count();
  return __libc_realloc(p, size);
}
void *memalign(std::size_t alignment, std::size_t size) {
  nimbrel::test::Count();
  return __libc_memalign(alignment, size);
}
void *aligned_alloc(std::size_t alignment, std::size_t size) {
  nimbrel::test::Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void **out, std::size_t alignment, std::size_t size) {
  nimbrel::test::Count();
  void *p = __libc_memalign(alignment, size);
  if (p == nullptr)
    return ENOMEM;
  *out = p;
  return 0;
}
void free(void *p) {
  nimbrel::test::CountFree(p);
  __libc_free(p);
}
}
#endif
