// libFuzzer target: the meter plug-in driven by the fuzzing host (FuzzHarness.h).
#include <cstdlib>

#include "fuzz/FuzzHarness.h"
#include "quorlin/QuorlinModule.h"
#include "quorlin/editor/MeterEditorWindow.h"
#include "vst2/VstModule.h"

namespace {
// The meter module with the plug-in's editor window, made as the exported
// entry makes it (the callback kept, nothing asked of the host).
nimbrel::vst2::AEffect *MakeQuorlin(nimbrel::vst2::THostCallback host) {
  return nimbrel::vst2::CreateEffect<nimbrel::quorlin::TPMModule>(host, nimbrel::vst2::TConnectMode::cmKeepHost, &nimbrel::quorlin::CreateMeterEditor);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  ::unsetenv("DISPLAY");
  std::atexit(nimbrel::test::fuzzhost::PrintTotals);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return nimbrel::test::fuzzhost::RunOne(&MakeQuorlin, data, size);
}
