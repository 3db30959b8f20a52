// libFuzzer target: the spin plug-in driven by the fuzzing host (FuzzHarness.h).
#include <cstdlib>

#include "fuzz/FuzzHarness.h"
#include "twirlix/TwirlixModule.h"
#include "twirlix/editor/TwirlixEditorWindow.h"
#include "vst2/VstModule.h"

namespace {
// The module with the plug-in's editor window, made as the exported entry makes it.
nimbrel::vst2::AEffect *MakeTwirlix(nimbrel::vst2::THostCallback host) {
  return nimbrel::vst2::CreateEffect<nimbrel::twirlix::TTwirlixModule>(host, nimbrel::vst2::TConnectMode::cmRequireHostVersion,
                                                              &nimbrel::twirlix::CreateTwirlixEditor);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  ::unsetenv("DISPLAY");
  std::atexit(nimbrel::test::fuzzhost::PrintTotals);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return nimbrel::test::fuzzhost::RunOne(&MakeTwirlix, data, size);
}
