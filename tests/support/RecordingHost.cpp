/*
 * Routes the calls of the records it takes to one shared recorder through the host library's
 * registry, and unregisters every taken record when it is destroyed.
 */
#include "tests/support/RecordingHost.h"

namespace nimbrel::test {

TRecordingHost::TRecordingHost(host::THostAnswers answers)
    : recorder_(std::make_shared<host::TCallbackRecorder>(std::move(answers))) {}

TRecordingHost::~TRecordingHost() {
  for (vst2::AEffect *effect : taken_)
    host::callback_registry::Unregister(effect);
}

void TRecordingHost::Take(vst2::AEffect *effect) {
  host::callback_registry::Register(effect, recorder_);
  taken_.push_back(effect);
}

} // namespace nimbrel::test
