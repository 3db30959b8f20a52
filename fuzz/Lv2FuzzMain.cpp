// libFuzzer entries of the LV2 targets: the plug-in's LV2 edition driven by
// the fuzzing LV2 host (Lv2FuzzHarness.h) through its descriptor, its module
// made as the entry makes it.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzedPlugin.h"
#include "fuzz/Lv2FuzzHarness.h"
#include "lv2/Lv2Descriptors.h"

namespace nimbrel::fuzz {
namespace {

const lv2::TLv2Edition kEdition{kFuzzedPlugin.lv2Uri, kFuzzedPlugin.lv2UiUri, kFuzzedPlugin.makeModule};
const lv2::TLv2Descriptors kDescriptors(kEdition);

// One control port per parameter of the module.
std::uint32_t CountControlPorts() {
  const plugin::TModulePtr module = kFuzzedPlugin.makeModule();
  if (module == nullptr)
    return 0;
  return static_cast<std::uint32_t>(module->ParameterCount() > 0 ? module->ParameterCount() : 0);
}
const std::uint32_t kControlPorts = CountControlPorts();

} // namespace
} // namespace nimbrel::fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  nimbrel::fuzz::fuzzhost::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace nimbrel::fuzz;
  return fuzzlv2::RunOne(&kDescriptors.plugin.descriptor, kControlPorts, data, size);
}
