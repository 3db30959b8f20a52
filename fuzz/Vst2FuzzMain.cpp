// libFuzzer entries of the VST 2 targets: the plug-in's effect record driven
// by the fuzzing host (FuzzHarness.h), one fresh instance per input.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzedPlugin.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  nimbrel::fuzz::fuzzhost::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return nimbrel::fuzz::fuzzhost::RunOne(nimbrel::fuzz::kFuzzedPlugin.make, data, size);
}
