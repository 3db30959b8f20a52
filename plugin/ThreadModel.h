#pragma once
// How a change travels between threads in a module, and who may wait for whom.
// This is the framework's whole threading model; the plug-ins' modules build
// on it (twirlix/TwirlixModule.h, quorlin/QuorlinModule.h).
//
// Values
//   Parameter values (current and stored per program), the sample rate and the
//   block size are atomics: any thread reads them at any time, without a lock.
//   getParameter reads one and returns. A set stores its value at once; the
//   last value stored wins.
//
// Applications
//   What follows a store is an application: the parameter's change handler
//   and the module-level one (a sample-rate change's handler; a plug-in's own
//   ApplyModuleChange, asked for with RequestModuleChange). Applications run
//   one thread at a time, the applier. A thread that has stored a value marks
//   it pending and tries to become the applier: an atomic exchange, never a
//   wait. If it becomes the applier it runs every pending application (in
//   parameter index order, each with the value current at that moment) until
//   none is left, and lets go; if another thread is applying at that moment
//   (or this very thread, further out), the call returns at once and the
//   applier runs the application before it lets go. So nothing is lost, the
//   last value wins, handlers never run two at a time, and no thread ever
//   waits for another's application. A change reaches the audio by the next
//   block after it is applied.
//
//   The audio threads (every thread that has called a process entry, up to
//   16) never wait: finding another thread applying, an audio thread leaves
//   its change to it; applying itself, it runs only what it asked for (its
//   own value, and what its own handlers ask for), each once, so its
//   set-parameter call does bounded work: at most its own parameter's
//   handler (a splitter design, when the host automates Coefficients or TBW
//   there), never another thread's. Every other thread, a control thread,
//   takes the control lock (only control threads take it, so they apply one
//   after the other, as they always did), then waits for an audio thread that
//   holds the applier's place at that moment (that short, bounded run) and
//   applies everything pending until nothing is left, what audio threads
//   left to it included. The control lock serves its threads in the order
//   they came (TTurnLock), so a thread that applies back to back (a host's
//   automation storm) cannot keep another out for longer than the
//   applications of those that came before it; that matters to an audio
//   thread before its first block, which a host may ask to set a parameter
//   before it has processed and which is a control thread until then.
//
// Program selection
//   A selection makes the program current and applies its stored values in
//   index order, one application each (second framework copy: each with its
//   notice). One thread applies selections at a time; a selection made while
//   another thread is applying one is left to that thread, which stops the
//   older program before its next value and starts over with the newer one,
//   so one program's values never end mixed with another's.
//
// The audio side
//   The process entries run the one routine the module's sheet names; they
//   never wait. Handlers never touch what a block is using: a plug-in keeps its
//   engine settings in one small structure (core/TripleBuffer.h, a triple
//   buffer) that its handlers fill and publish and that its routine takes up
//   once at the start of each block. A block runs on one consistent set; a
//   change made between two blocks takes effect at the next one; which kernel
//   runs is part of that set, chosen in that one place.
//
// Editors
//   The editor's thread is the thread that opened the editor and serves its
//   idle calls. Editor requests (open, idle, close, rectangle, the headless
//   protocol) are serialised by the editor lock, which no audio entry and no
//   application ever takes. Handlers do no editor work: they publish what the
//   editor shows (atomics, with generations), and the editor takes it up on
//   its own thread, by one route: the window's TakeUp, at each idle and
//   timer tick, and, right after a parameter set made on the editor's own
//   thread, once more as a write made at once (IEditorWindow::
//   ShowAcceptedChanges: a control that echoes a write, the spin dial, then
//   echoes inside the set, where the re-entry guard swallows the store and
//   only the host hears of it).
//
// The re-entry guard
//   A SetParameter (in the second framework copy, a SetParameterAutomated as a
//   whole) made on a thread that is already inside one on this module returns
//   at once: an editor control that echoes back, a host answering a notice
//   with a new value. It is a same-thread rule.
//
// Host calls
//   The framework never calls the host while the calling thread holds a lock
//   of ours or is the applier. A host call made meanwhile (the notice of a
//   nested SetParameterAutomated, a press's notice inside an idle call) is
//   kept and made, in its order, as soon as the thread holds none. A host
//   that marshals callbacks to its GUI thread and waits there never waits on
//   us waiting on it.
//
// Locks: the editor lock (editor requests only), the control lock (control
// threads' applications only), and a lock held only to copy a program name.
// Order: editor lock, then control lock. No audio entry takes any of them. No
// request can wait on itself: a thread that is the applier leaves a nested
// request to its own run, and no application takes the editor lock or calls
// the host.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "plugin/Host.h"

namespace nimbrel::plugin {

class TVSTModule;

// A recursive lock that serves the threads in the order they asked (a ticket
// lock on a mutex and a condition variable): the control lock. Lockable, so
// TScope::TLock takes it.
class TTurnLock {
public:
  TTurnLock() = default;
  TTurnLock(const TTurnLock &) = delete;
  TTurnLock &operator=(const TTurnLock &) = delete;
  void lock();
  bool try_lock();
  void unlock();

private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t nextTicket_ = 0, serving_ = 0; // under mutex_
  std::thread::id owner_{};
  int depth_ = 0;
};

// What the framework keeps of each thread inside one of a module's entries:
// the re-entry guard and the host calls waiting for the thread's locks. A
// thread takes a record when it enters and gives it back when it leaves its
// outermost entry; all but the owner field are touched by the owner only.
class TThreadRecords {
public:
  explicit TThreadRecords(TVSTModule &module);
  TThreadRecords(const TThreadRecords &) = delete;
  TThreadRecords &operator=(const TThreadRecords &) = delete;

  class TScope;

private:
  // More threads than this inside one module's entries at once do not occur;
  // one more would wait for a record to come free.
  static constexpr int kRecords = 8;

  struct TRecord {
    std::atomic<std::thread::id> owner{};
    int scopes = 0;
    int locks = 0;
    bool inParameterSet = false;
    // The applications this thread asked for and has not yet seen run: bit i
    // for parameter i, and the two below (ThreadModel.h, the audio thread).
    std::uint64_t requests = 0;
    std::vector<THostNotice> calls;
  };
  static_assert(std::atomic<std::thread::id>::is_always_lock_free);

  TRecord &Enter();
  void Leave(TRecord &record);
  void Flush(TRecord &record);

  TVSTModule &module_;
  TRecord records_[kRecords];
};

// The calling thread's record for as long as the scope lives; scopes nest.
class TThreadRecords::TScope {
public:
  explicit TScope(TThreadRecords &records) : records_(records), record_(records.Enter()) {}
  ~TScope() { records_.Leave(record_); }
  TScope(const TScope &) = delete;
  TScope &operator=(const TScope &) = delete;

  // The re-entry guard's flag: whether this thread is inside a parameter set.
  // Set and cleared only by the guard of Module.cpp.
  bool InParameterSet() const { return record_.inParameterSet; }
  void SetInParameterSet(bool on) { record_.inParameterSet = on; }
  // The applications this thread asked for (TVSTModule's request bits).
  std::uint64_t &Requests() { return record_.requests; }

  // Tells the host now, or, while this thread holds a lock of ours, once it
  // holds none.
  void NotifyHost(const THostNotice &notice);

  // Counts as a lock of ours for the life of the object (when `counts`): host
  // calls made meanwhile wait until this thread holds none (the applier's run).
  class THeld {
  public:
    explicit THeld(TScope &scope, bool counts = true) : scope_(scope), counts_(counts) {
      if (counts_)
        ++scope_.record_.locks;
    }
    ~THeld() {
      if (counts_ && --scope_.record_.locks == 0)
        scope_.records_.Flush(scope_.record_);
    }
    THeld(const THeld &) = delete;
    THeld &operator=(const THeld &) = delete;

  private:
    TScope &scope_;
    const bool counts_;
  };

  // Holds `mutex` for the life of the object, and counts as a lock of ours
  // while held (THeld): releasing this thread's last lock of ours makes the
  // host calls kept meanwhile, after the mutex is unlocked.
  template <class TMutex> class TLock {
  public:
    TLock(TScope &scope, TMutex &mutex) : mutex_(mutex), owns_((mutex.lock(), true)), held_(scope) {}
    // Tries only, and only when `attempt`; Owns() tells whether the lock was had.
    TLock(TScope &scope, TMutex &mutex, std::try_to_lock_t, bool attempt = true)
        : mutex_(mutex), owns_(attempt && mutex.try_lock()), held_(scope, owns_) {}
    // The mutex goes first; then held_ lets go of the count (and flushes).
    ~TLock() {
      if (owns_)
        mutex_.unlock();
    }
    TLock(const TLock &) = delete;
    TLock &operator=(const TLock &) = delete;
    bool Owns() const { return owns_; }

  private:
    TMutex &mutex_;
    const bool owns_;
    THeld held_;
  };

private:
  TThreadRecords &records_;
  TRecord &record_;
};

} // namespace nimbrel::plugin
