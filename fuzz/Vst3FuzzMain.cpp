// libFuzzer entries of the VST 3 targets: the plug-in's VST 3 edition driven
// by the fuzzing VST 3 host (Vst3FuzzHarness.h) through its factory, its
// module made as the entry makes it.
#include <cstdint>

#include "fuzz/FuzzedPlugin.h"
#include "fuzz/Vst3FuzzHarness.h"
#include "vst3/Vst3Factory.h"

namespace nimbrel::fuzz {
namespace {

// Any class id: the factory hands out the one it is given. The plug-in's
// parameter steps are not needed here: every parameter is taken as
// continuous, which every id and text still reaches.
const vst3::TVst3Edition kEdition{vst3::TInterfaceId::Make(0x4E4D4633, 0x46555A5A, 0x45524E4D, 0x42565354),
                                  "Fuzzed",
                                  "Fuzz",
                                  "",
                                  "Fx",
                                  "0.0.0",
                                  nullptr,
                                  0,
                                  kFuzzedPlugin.makeModule};
vst3::TVst3Factory kFactory(kEdition);

} // namespace
} // namespace nimbrel::fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  nimbrel::fuzz::fuzzhost::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace nimbrel::fuzz;
  return fuzzvst3::RunOne(kFactory, data, size);
}
