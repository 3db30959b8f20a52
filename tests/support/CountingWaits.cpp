#include "tests/support/CountingWaits.h"

#include <atomic>
#include <cstdarg>

#include "tests/support/Sanitized.h"

#if !defined(NIMBREL_TEST_SANITIZED)
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>
#endif

namespace nimbrel::test {
namespace {

enum TKind { kMutex, kRwLock, kCond, kSem, kSleep, kSyscall, kKinds };

// A program's own thread-local lives in static TLS: reading it allocates nothing.
thread_local bool tCounting = false;
std::atomic<long> gCounts[kKinds]{};

[[maybe_unused]] void Count(TKind kind) { // unused where a sanitizer intercepts these
  if (tCounting)
    gCounts[kind].fetch_add(1, std::memory_order_relaxed);
}

} // namespace

std::string TWaitCounts::Describe() const {
  std::string out;
  const auto add = [&out](const char *what, long n) {
    if (n != 0)
      out += (out.empty() ? "" : ", ") + std::string(what) + " " + std::to_string(n);
  };
  add("mutex locks", mutexLocks);
  add("rwlock locks", rwLocks);
  add("condition waits", condWaits);
  add("semaphore waits", semWaits);
  add("sleeps or yields", sleeps);
  add("syscall() calls", syscalls);
  return out.empty() ? "none" : out;
}

TWaitCounts TWaitCounts::operator-(const TWaitCounts &before) const {
  TWaitCounts d;
  d.mutexLocks = mutexLocks - before.mutexLocks;
  d.rwLocks = rwLocks - before.rwLocks;
  d.condWaits = condWaits - before.condWaits;
  d.semWaits = semWaits - before.semWaits;
  d.sleeps = sleeps - before.sleeps;
  d.syscalls = syscalls - before.syscalls;
  return d;
}

void CountWaitsOnThisThread(bool on) { tCounting = on; }

TWaitCounts CountedWaits() {
  const auto at = [](TKind kind) { return gCounts[kind].load(std::memory_order_relaxed); };
  TWaitCounts c;
  c.mutexLocks = at(kMutex);
  c.rwLocks = at(kRwLock);
  c.condWaits = at(kCond);
  c.semWaits = at(kSem);
  c.sleeps = at(kSleep);
  c.syscalls = at(kSyscall);
  return c;
}

#if defined(NIMBREL_TEST_SANITIZED)
bool CountingWaitsAvailable() { return false; }
} // namespace nimbrel::test
#else
bool CountingWaitsAvailable() { return true; }

namespace {
// The C library's definition, found once: the next one after this program's.
template <class TFunction> TFunction Next(const char *name, std::atomic<void *> &slot) {
  void *f = slot.load(std::memory_order_acquire);
  if (f == nullptr) {
    f = dlsym(RTLD_NEXT, name);
    slot.store(f, std::memory_order_release);
  }
  return reinterpret_cast<TFunction>(f);
}

std::atomic<void *> gMutexLock, gMutexTimedLock, gRdLock, gWrLock, gCondWait, gCondTimedWait, gCondClockWait,
    gSemWait, gSemTimedWait, gNanosleep, gClockNanosleep, gUsleep, gSchedYield, gSyscall;
} // namespace
} // namespace nimbrel::test

extern "C" {
using namespace nimbrel::test;

int pthread_mutex_lock(pthread_mutex_t *m) noexcept {
  Count(kMutex);
  return Next<int (*)(pthread_mutex_t *)>("pthread_mutex_lock", gMutexLock)(m);
}
int pthread_mutex_timedlock(pthread_mutex_t *m, const struct timespec *t) noexcept {
  Count(kMutex);
  return Next<int (*)(pthread_mutex_t *, const struct timespec *)>("pthread_mutex_timedlock", gMutexTimedLock)(m, t);
}
int pthread_rwlock_rdlock(pthread_rwlock_t *l) noexcept {
  Count(kRwLock);
  return Next<int (*)(pthread_rwlock_t *)>("pthread_rwlock_rdlock", gRdLock)(l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t *l) noexcept {
  Count(kRwLock);
  return Next<int (*)(pthread_rwlock_t *)>("pthread_rwlock_wrlock", gWrLock)(l);
}
int pthread_cond_wait(pthread_cond_t *c, pthread_mutex_t *m) {
  Count(kCond);
  return Next<int (*)(pthread_cond_t *, pthread_mutex_t *)>("pthread_cond_wait", gCondWait)(c, m);
}
int pthread_cond_timedwait(pthread_cond_t *c, pthread_mutex_t *m, const struct timespec *t) {
  Count(kCond);
  return Next<int (*)(pthread_cond_t *, pthread_mutex_t *, const struct timespec *)>("pthread_cond_timedwait",
                                                                                     gCondTimedWait)(c, m, t);
}
int pthread_cond_clockwait(pthread_cond_t *c, pthread_mutex_t *m, clockid_t clock, const struct timespec *t) {
  Count(kCond);
  return Next<int (*)(pthread_cond_t *, pthread_mutex_t *, clockid_t, const struct timespec *)>(
      "pthread_cond_clockwait", gCondClockWait)(c, m, clock, t);
}
int sem_wait(sem_t *s) {
  Count(kSem);
  return Next<int (*)(sem_t *)>("sem_wait", gSemWait)(s);
}
int sem_timedwait(sem_t *s, const struct timespec *t) {
  Count(kSem);
  return Next<int (*)(sem_t *, const struct timespec *)>("sem_timedwait", gSemTimedWait)(s, t);
}
int nanosleep(const struct timespec *t, struct timespec *left) {
  Count(kSleep);
  return Next<int (*)(const struct timespec *, struct timespec *)>("nanosleep", gNanosleep)(t, left);
}
int clock_nanosleep(clockid_t clock, int flags, const struct timespec *t, struct timespec *left) {
  Count(kSleep);
  return Next<int (*)(clockid_t, int, const struct timespec *, struct timespec *)>(
      "clock_nanosleep", gClockNanosleep)(clock, flags, t, left);
}
int usleep(useconds_t us) {
  Count(kSleep);
  return Next<int (*)(useconds_t)>("usleep", gUsleep)(us);
}
int sched_yield() noexcept {
  Count(kSleep);
  return Next<int (*)()>("sched_yield", gSchedYield)();
}
// The raw system call, as C++ runtimes use it for futex waits: every call
// counts, since a thread that must not wait makes no system call at all.
long syscall(long number, ...) noexcept {
  Count(kSyscall);
  va_list args;
  va_start(args, number);
  long a[6];
  for (long &v : a)
    v = va_arg(args, long);
  va_end(args);
  return Next<long (*)(long, ...)>("syscall", gSyscall)(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
}
#endif
