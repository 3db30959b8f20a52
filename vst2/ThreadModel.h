#pragma once
// How a change travels between threads in a module, and who may wait for whom.
// This is the framework's whole threading model; the plug-ins' modules build
// on it (twirlix/TwirlixModule.h, quorlin/QuorlinModule.h).
//
// Values
//   Parameter values (current and stored per program), the sample rate and the
//   block size are atomics: any thread reads them at any time, without a lock.
//   getParameter reads one and returns.
//
// Applications
//   A parameter application is one SetParameter: the store, the parameter's
//   change handler and the module-level one, the repaint mark. A sample-rate
//   change's handler and a change a plug-in makes outside a handler
//   (TVSTModule::ApplyChange, e.g. an editor opening) are applications too.
//   The module's application lock serialises them and nothing else ever holds
//   it, so a thread waits for it at most one application (a splitter design,
//   about 0.2 ms, is the longest). The second framework copy's
//   SetParameterAutomated holds it twice, for the store and for the handlers,
//   with the host's notice between; a newer store of the same parameter in
//   between supersedes its handlers. Program selection applies its values one
//   application at a time; a selection that begins while another is still
//   applying supersedes it (the older one stops before its next value), so
//   one program's values are never mixed with another's.
//
// The audio side
//   The process entries run the one routine the module's sheet names; they
//   never wait. Handlers never touch what a block is using: a plug-in keeps its
//   engine settings in one small structure (core/TripleBuffer.h, a triple
//   buffer) that its handlers fill and publish and that its routine takes up at
//   the start of each block. A block runs on one consistent set; a change made
//   between two blocks takes effect at the next one; which kernel runs is part
//   of that set, chosen in that one place.
//
// Editors
//   The editor's thread is the thread that opened the editor and serves its
//   idle calls. Editor requests (open, idle, close, rectangle, the headless
//   protocol) are serialised by the editor lock, which no audio entry and no
//   application ever waits for. An editor shows what it displays by pulling it
//   on its own thread at its idle and timer ticks, from atomics the handlers
//   write. The one synchronous write: a handler that runs on the editor's
//   thread writes the editor at once (TVSTModule::WriteEditorNow), as an editor
//   control that echoes a write needs; on any other thread it writes nothing.
//
// The re-entry guard
//   A SetParameter (in the second framework copy, a SetParameterAutomated as a
//   whole) made on a thread that is already inside one on this module returns
//   at once: a handler's write into an editor control that echoes back, a host
//   answering a notice with a new value. It is a same-thread rule; a call from
//   another thread waits for the application lock instead.
//
// Host calls
//   The framework never calls the host while the calling thread holds a lock
//   of ours. A host call made meanwhile (the notice of a nested
//   SetParameterAutomated, a press's notice inside an idle call) is kept and
//   made, in its order, as soon as the thread's last lock of ours is released.
//   A host that marshals callbacks to its GUI thread and waits there never
//   waits on us waiting on it.
//
// Locks: the application lock, the editor lock, and a lock held only to copy a
// program name. Order: editor lock, then application lock; while an
// application runs the editor lock is only ever tried, never waited for.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "vst2/VstAbi.h"

namespace nimbrel::vst2 {

class TVSTModule;

// A host call kept until its thread holds no lock of ours.
struct TDeferredHostCall {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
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
    bool holdsApplicationLock = false;
    std::vector<TDeferredHostCall> calls;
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
  // Set and cleared only by the guard of VstModule.cpp.
  bool InParameterSet() const { return record_.inParameterSet; }
  void SetInParameterSet(bool on) { record_.inParameterSet = on; }
  bool HoldsApplicationLock() const { return record_.holdsApplicationLock; }

  // Calls the host now, or, while this thread holds a lock of ours, once it
  // holds none.
  void CallHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, float opt = 0.0f);

  // Holds `mutex` for the life of the object; releasing this thread's last
  // lock of ours makes the host calls kept meanwhile.
  template <class TMutex> class TLock {
  public:
    TLock(TScope &scope, TMutex &mutex, bool application = false)
        : scope_(scope), mutex_(mutex), application_(application) {
      mutex_.lock();
      Taken();
    }
    // Tries only, and only when `attempt`; Owns() tells whether the lock was had.
    TLock(TScope &scope, TMutex &mutex, std::try_to_lock_t, bool attempt = true) : scope_(scope), mutex_(mutex) {
      owns_ = attempt && mutex_.try_lock();
      if (owns_)
        Taken();
    }
    ~TLock() {
      if (!owns_)
        return;
      if (application_)
        scope_.record_.holdsApplicationLock = false;
      mutex_.unlock();
      if (--scope_.record_.locks == 0)
        scope_.records_.Flush(scope_.record_);
    }
    TLock(const TLock &) = delete;
    TLock &operator=(const TLock &) = delete;
    bool Owns() const { return owns_; }

  private:
    void Taken() {
      ++scope_.record_.locks;
      if (application_)
        scope_.record_.holdsApplicationLock = true;
    }
    TScope &scope_;
    TMutex &mutex_;
    bool application_ = false;
    bool owns_ = true;
  };

private:
  TThreadRecords &records_;
  TRecord &record_;
};

} // namespace nimbrel::vst2
