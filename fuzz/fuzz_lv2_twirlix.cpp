// libFuzzer target: the spin plug-in's LV2 edition driven by the fuzzing LV2
// host (Lv2FuzzHarness.h), its module made as the entry makes it.
#include <cstdlib>

#include "fuzz/Lv2FuzzHarness.h"
#include "lv2/Lv2Descriptors.h"
#include "lv2/Uris.h"
#include "twirlix/TwirlixModule.h"
#include "twirlix/editor/TwirlixEditorWindow.h"
#include "vst2/VstModule.h"

namespace {
nimbrel::vst2::AEffect *MakeTwirlix(nimbrel::vst2::THostCallback host) {
  return nimbrel::vst2::CreateEffect<nimbrel::twirlix::TTwirlixModule>(host, nimbrel::vst2::TConnectMode::cmRequireHostVersion,
                                                              &nimbrel::twirlix::CreateTwirlixEditor);
}
constexpr nimbrel::lv2::TLv2Edition kEdition{nimbrel::lv2::kTwirlixUri, nimbrel::lv2::kTwirlixUiUri, &MakeTwirlix};
constexpr nimbrel::lv2::TLv2Descriptors kDescriptors(kEdition);
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  ::unsetenv("DISPLAY");
  std::atexit(nimbrel::test::fuzzhost::PrintTotals);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ++nimbrel::test::fuzzhost::Totals().inputs;
  return nimbrel::test::fuzzlv2::RunOne(&kDescriptors.Plugin.Descriptor, 4, data, size);
}
