#pragma once
// Counts the calls that can make a thread wait, made on chosen threads of this
// process, the loaded plug-ins' included: this test program interposes the C
// library's locking, waiting and sleeping functions and its system-call
// wrapper (the plug-ins bind to the program's definitions before libc's, as
// for malloc in CountingAllocator.h) and counts, on every thread that has
// switched counting on, each call, whether it would have waited or not: a
// lock that is free today is one another thread holds tomorrow. Trying a lock
// (pthread_mutex_trylock) is no wait and is not counted. Under a sanitizer,
// whose runtime intercepts the same functions, nothing is interposed and
// CountingWaitsAvailable() is false.
#include <string>

namespace nimbrel::test {


struct TWaitCounts {
  long mutexLocks = 0; // pthread_mutex_lock, pthread_mutex_timedlock
  long rwLocks = 0;    // pthread_rwlock_rdlock, pthread_rwlock_wrlock
  long condWaits = 0;  // pthread_cond_wait, _timedwait, _clockwait
  long semWaits = 0;   // sem_wait, sem_timedwait
  long sleeps = 0;     // nanosleep, clock_nanosleep, usleep, sched_yield
  long syscalls = 0;   // syscall() (the futex waits of std::atomic::wait among them)

  long Total() const { return mutexLocks + rwLocks + condWaits + semWaits + sleeps + syscalls; }
  // "mutex locks 3, ..." naming only the kinds counted at least once; "none".
  std::string Describe() const;
  TWaitCounts operator-(const TWaitCounts &before) const;
};

bool CountingWaitsAvailable();
// Counting on the calling thread, on or off.
void CountWaitsOnThisThread(bool on);
// Calls counted so far, on all counting threads.
TWaitCounts CountedWaits();


} // namespace nimbrel::test
