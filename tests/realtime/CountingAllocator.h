#pragma once

namespace nimbrel::test {
// Counts the heap allocations made on chosen threads of this process, the
// loaded plug-ins' included: this test program interposes malloc and its
// relatives (the plug-ins bind to the program's definitions before libc's)
// and counts, on every thread that has switched counting on, each call that
// gets memory, and apart from those each free of a block. A plug-in's
// operator new and delete come down to these (its C++ runtime is linked in
// and calls the C library's). Under a sanitizer, which brings its own
// allocator, nothing is interposed and Available() is false.
namespace realtime {

bool CountingAvailable();
// Counting on the calling thread, on or off.
void CountAllocationsOnThisThread(bool on);
// Allocations counted so far, on all counting threads.
long CountedAllocations();
// Blocks freed so far on counting threads (free of a null pointer aside).
long CountedFrees();

} // namespace realtime

} // namespace nimbrel::test
