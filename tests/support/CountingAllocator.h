#pragma once
// Counts the heap allocations made on chosen threads of this process, those of
// loaded plug-ins included: a test program that links nimbrel_test_allocations
// interposes malloc and its relatives (the program's definitions come before
// libc's, for the plug-ins too, and operator new reaches them through malloc)
// and counts, on every thread that has switched counting on, each call that
// gets memory. Under a sanitizer, which brings its own allocator, nothing is
// interposed and CountingAvailable() is false: a test then skips.

namespace nimbrel::test {

bool CountingAvailable();
// Counting on the calling thread, on or off.
void CountAllocationsOnThisThread(bool on);
// Allocations counted so far, on all counting threads.
long CountedAllocations();
// Blocks freed so far on counting threads (free of a null pointer aside).
long CountedFrees();

// Counting on the calling thread for as long as the object lives; Count() is
// what all counting threads allocated since it was made. Scopes do not nest.
class TCountedAllocations {
public:
  TCountedAllocations() : before_(CountedAllocations()) { CountAllocationsOnThisThread(true); }
  ~TCountedAllocations() { CountAllocationsOnThisThread(false); }
  TCountedAllocations(const TCountedAllocations &) = delete;
  TCountedAllocations &operator=(const TCountedAllocations &) = delete;
  long Count() const { return CountedAllocations() - before_; }

private:
  long before_;
};

} // namespace nimbrel::test
