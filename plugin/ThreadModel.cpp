#include "plugin/ThreadModel.h"

#include <utility>

#include "plugin/Module.h"

namespace nimbrel::plugin {
namespace {

// Room for the notices one editor idle call can give (a drag's steps) without
// growing; a record that the audio thread uses never keeps any.
constexpr std::size_t kKeptCalls = 32;

} // namespace

void TTurnLock::lock() {
  std::unique_lock<std::mutex> hold(mutex_);
  const std::thread::id self = std::this_thread::get_id();
  if (owner_ == self) {
    ++depth_;
    return;
  }
  const std::uint64_t ticket = nextTicket_++;
  turn_.wait(hold, [&] { return serving_ == ticket; });
  owner_ = self;
  depth_ = 1;
}

bool TTurnLock::try_lock() {
  const std::lock_guard<std::mutex> hold(mutex_);
  const std::thread::id self = std::this_thread::get_id();
  if (owner_ == self) {
    ++depth_;
    return true;
  }
  if (owner_ != std::thread::id() || serving_ != nextTicket_)
    return false; // held, or others are waiting for their turn
  ++nextTicket_;
  owner_ = self;
  depth_ = 1;
  return true;
}

void TTurnLock::unlock() {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (--depth_ > 0)
      return;
    owner_ = std::thread::id();
    ++serving_;
  }
  turn_.notify_all();
}

TThreadRecords::TThreadRecords(TVSTModule &module) : module_(module) {
  for (TRecord &r : records_)
    r.calls.reserve(kKeptCalls);
}

TThreadRecords::TRecord &TThreadRecords::Enter() {
  const std::thread::id self = std::this_thread::get_id();
  // Only this thread ever writes its own id, so a relaxed look finds it.
  for (TRecord &r : records_)
    if (r.owner.load(std::memory_order_relaxed) == self) {
      ++r.scopes;
      return r;
    }
  for (;;) {
    for (TRecord &r : records_) {
      std::thread::id none;
      if (r.owner.compare_exchange_strong(none, self, std::memory_order_acquire, std::memory_order_relaxed)) {
        r.scopes = 1;
        return r;
      }
    }
    std::this_thread::yield();
  }
}

void TThreadRecords::Leave(TRecord &record) {
  if (--record.scopes > 0)
    return;
  // The re-entry guard is left by its own scope (Module.cpp), always
  // inside this one: a record goes back with it clear.
  record.owner.store(std::thread::id(), std::memory_order_release);
}

void TThreadRecords::Flush(TRecord &record) {
  if (record.calls.empty())
    return;
  // A call may bring the host back into the module on this thread and keep
  // new calls meanwhile: those go into the emptied list and are made when
  // that inner entry lets go of its locks.
  std::vector<THostNotice> calls;
  calls.swap(record.calls);
  for (const THostNotice &c : calls)
    module_.NotifyHost(c);
  calls.clear();
  if (record.calls.empty())
    record.calls.swap(calls); // keep the room
}

void TThreadRecords::TScope::NotifyHost(const THostNotice &notice) {
  if (record_.locks > 0)
    record_.calls.push_back(notice);
  else
    records_.module_.NotifyHost(notice);
}

} // namespace nimbrel::plugin
