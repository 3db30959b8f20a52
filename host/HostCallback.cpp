/*
 * Sends every call a plug-in makes to its host to a recorder, which logs the call and answers it
 * from a THostAnswers table. A registry maps effect pointers to shared recorders under one mutex.
 * A thread-local pointer, set by TLoadingScope, catches calls whose effect is not registered yet,
 * and anything left lands in the static orphan recorder. Route releases the registry lock before
 * Handle takes the recorder's own lock, so the two locks are never held together.
 */
#include "host/HostCallback.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace nimbrel::host {

namespace {

// Copies `text` into a plug-in's buffer of `capacity` bytes, terminator forced.
void CopyOut(void *ptr, const std::string &text, std::size_t capacity) {
  // A null buffer or zero capacity gets nothing. Longer text is cut: with a capacity of 64, a
  // 100-byte text becomes 63 bytes plus the terminator.
  if (ptr == nullptr || capacity == 0)
    return;
  const std::size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(ptr, text.data(), n);
  static_cast<char *>(ptr)[n] = '\0';
}

// Reads a plug-in's text argument without running past `limit` bytes.
std::string ReadText(const void *ptr, std::size_t limit) {
  if (ptr == nullptr)
    return {};
  const char *s = static_cast<const char *>(ptr);
  const void *end = std::memchr(s, '\0', limit);
  // With no terminator within `limit`, exactly `limit` bytes are taken.
  const std::size_t n = end ? static_cast<std::size_t>(static_cast<const char *>(end) - s) : limit;
  return std::string(s, n);
}

struct TRegistry {
  std::mutex mutex;
  std::unordered_map<vst2::AEffect *, std::shared_ptr<TCallbackRecorder>> byEffect;
};

TRegistry &TheRegistry() {
  static TRegistry registry;
  return registry;
}

// Per thread, so loads running on different threads do not see each other's recorder.
thread_local std::shared_ptr<TCallbackRecorder> tLoading;

// A registered effect wins. A null or unknown effect falls back to this thread's loading recorder,
// which may be null.
std::shared_ptr<TCallbackRecorder> Route(vst2::AEffect *effect) {
  if (effect != nullptr) {
    TRegistry &r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.byEffect.find(effect);
    if (it != r.byEffect.end())
      return it->second;
  }
  // The returned copy keeps the recorder alive through Handle, even if Unregister runs at the same
  // time.
  return tLoading;
}

} // namespace

TCallbackRecorder::TCallbackRecorder(THostAnswers answers) : answers_(std::move(answers)) {}

vst2::VstIntPtr TCallbackRecorder::Answer(const THostAnswers &a, vst2::VstInt32 opcode, void *ptr,
                                          std::string &text) {
  // An override wins over every opcode, including the string requests, which then leave `ptr`
  // unwritten.
  if (auto it = a.overrides.find(opcode); it != a.overrides.end())
    return it->second;
  switch (opcode) {
  case vst2::audioMasterVersion:
    return a.vstVersion;
  case vst2::audioMasterGetSampleRate:
    // The rate is truncated to an integer: 48000.5 gives 48000.
    return static_cast<vst2::VstIntPtr>(a.sampleRate);
  case vst2::audioMasterGetBlockSize:
    return a.blockSize;
  case vst2::audioMasterGetVendorString:
    CopyOut(ptr, a.vendor, vst2::kVstMaxVendorStrLen);
    // Reports 1 only when a buffer was given to fill.
    return ptr != nullptr;
  case vst2::audioMasterGetProductString:
    CopyOut(ptr, a.product, vst2::kVstMaxProductStrLen);
    return ptr != nullptr;
  case vst2::audioMasterGetVendorVersion:
    return a.vendorVersion;
  case vst2::audioMasterGetLanguage:
    return 1; // English
  case vst2::audioMasterCanDo:
    // The text is kept in the record and matched exactly and case-sensitively against the can-do
    // list.
    text = ReadText(ptr, 255);
    return std::find(a.canDo.begin(), a.canDo.end(), text) != a.canDo.end() ? 1 : 0;
  case vst2::audioMasterSizeWindow:
  case vst2::audioMasterUpdateDisplay:
  case vst2::audioMasterIOChanged:
    // Accepted with 1; the host does nothing with them.
    return 1;
  default:
    // Automation, idle, begin/end edit, time info (we keep none) and anything
    // unknown: acknowledged with 0.
    return 0;
  }
}

vst2::VstIntPtr TCallbackRecorder::Handle(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value,
                                          void *ptr, float opt) {
  std::lock_guard lock(mutex_);
  TCallbackRecord record;
  record.opcode = opcode;
  record.index = index;
  record.value = value;
  record.opt = opt;
  // The answer is computed before the record is logged, so the log holds what the plug-in
  // received; `ptr` itself is never stored.
  record.answer = Answer(answers_, opcode, ptr, record.text);
  records_.push_back(record);
  if (observer_)
    observer_(record);
  return record.answer;
}

// Returns a copy, a snapshot that later calls do not change.
std::vector<TCallbackRecord> TCallbackRecorder::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<TCallbackRecord> TCallbackRecorder::Records(vst2::VstInt32 opcode) const {
  std::lock_guard lock(mutex_);
  std::vector<TCallbackRecord> out;
  for (const auto &r : records_)
    if (r.opcode == opcode)
      out.push_back(r);
  return out;
}

std::size_t TCallbackRecorder::Count(vst2::VstInt32 opcode) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(records_.begin(), records_.end(), [opcode](const auto &r) { return r.opcode == opcode; }));
}

std::size_t TCallbackRecorder::Size() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

void TCallbackRecorder::Clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

THostAnswers TCallbackRecorder::Answers() const {
  std::lock_guard lock(mutex_);
  return answers_;
}

void TCallbackRecorder::SetAnswers(THostAnswers answers) {
  std::lock_guard lock(mutex_);
  answers_ = std::move(answers);
}

void TCallbackRecorder::SetObserver(TObserver observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

TCallbackRecorder &OrphanCallbacks() {
  // Orphaned calls are answered with the default THostAnswers.
  static TCallbackRecorder orphans;
  return orphans;
}

vst2::VstIntPtr NIMBREL_VSTCALL RecordingHostCallback(vst2::AEffect *effect, vst2::VstInt32 opcode,
                                                      vst2::VstInt32 index, vst2::VstIntPtr value, void *ptr,
                                                      float opt) {
  std::shared_ptr<TCallbackRecorder> recorder = Route(effect);
  if (recorder)
    return recorder->Handle(opcode, index, value, ptr, opt);
  return OrphanCallbacks().Handle(opcode, index, value, ptr, opt);
}

namespace callback_registry {

void Register(vst2::AEffect *effect, std::shared_ptr<TCallbackRecorder> recorder) {
  TRegistry &r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Registering an effect again replaces its recorder.
  r.byEffect[effect] = std::move(recorder);
}

void Unregister(vst2::AEffect *effect) {
  TRegistry &r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Erasing an unknown effect does nothing. The recorder lives on while other shared pointers hold
  // it.
  r.byEffect.erase(effect);
}

// The previous recorder is saved and put back by the destructor, so nested scopes on one thread
// unwind in order.
TLoadingScope::TLoadingScope(std::shared_ptr<TCallbackRecorder> recorder) : previous_(std::move(tLoading)) {
  tLoading = std::move(recorder);
}

TLoadingScope::~TLoadingScope() { tLoading = std::move(previous_); }

} // namespace callback_registry

} // namespace nimbrel::host
