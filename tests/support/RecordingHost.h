#pragma once
// The recording host of the tests that make a module inside the test program
// (the loaded plug-ins' calls are recorded by the host library itself,
// host::TPlugin::Callbacks()). A module made through this host calls it as it
// calls any host; every call is logged and answered by the host library's
// recorder (host/HostCallback.h), from its answer table: version 2400 unless
// the test says otherwise.
#include <memory>
#include <utility>
#include <vector>

#include "host/HostCallback.h"
#include "vst2/VstAbi.h"

namespace nimbrel::test {

class TRecordingHost {
public:
  explicit TRecordingHost(host::THostAnswers answers = {});
  ~TRecordingHost(); // the records it took go back to no host
  TRecordingHost(const TRecordingHost &) = delete;
  TRecordingHost &operator=(const TRecordingHost &) = delete;

  // The callback to hand a module.
  static vst2::THostCallback Callback() { return &host::RecordingHostCallback; }

  // Makes a record with make(Callback()) (an entry, vst2::CreateEffect, ...):
  // the calls the module makes meanwhile on this thread, and every call of
  // the record it returns from then on, come to this host.
  template <class TMake> vst2::AEffect *Make(TMake &&make) {
    vst2::AEffect *effect = nullptr;
    {
      const host::callback_registry::TLoadingScope loading(recorder_);
      effect = std::forward<TMake>(make)(Callback());
    }
    if (effect != nullptr)
      Take(effect);
    return effect;
  }
  // The calls of a record made otherwise come to this host from now on.
  void Take(vst2::AEffect *effect);

  host::TCallbackRecorder &Calls() { return *recorder_; }

private:
  std::shared_ptr<host::TCallbackRecorder> recorder_;
  std::vector<vst2::AEffect *> taken_;
};

} // namespace nimbrel::test
