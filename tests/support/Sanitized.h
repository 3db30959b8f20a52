#pragma once
// NIMBREL_TEST_SANITIZED is defined where a sanitizer owns the allocator and
// the waiting calls (AddressSanitizer, ThreadSanitizer): the interposing
// counters (CountingAllocator.cpp, CountingWaits.cpp) then interpose nothing.
// The compiler says so, whatever the flags came from.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NIMBREL_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NIMBREL_TEST_SANITIZED 1
#endif
#endif
