// The meter, for its fuzz targets (fuzz_quorlin, fuzz_lv2_quorlin).
#include "fuzz/FuzzedPlugin.h"
#include "lv2/Uris.h"
#include "plugin/Module.h"
#include "quorlin/QuorlinModule.h"
#include "quorlin/editor/MeterEditorWindow.h"
#include "vst2/Vst2Effect.h"

namespace nimbrel::fuzz {
namespace {

// The module with the plug-in's editor window, as its entry file makes it.
plugin::TModulePtr MakeQuorlinModule() noexcept {
  return plugin::MakeModule<quorlin::TPMModule>(&quorlin::CreateMeterEditor);
}

// The callback kept, nothing asked of the host, as the exported entry does.
vst2::AEffect *MakeQuorlin(vst2::THostCallback host) {
  return vst2::CreateEffect(MakeQuorlinModule(), host, vst2::TConnectMode::cmKeepHost);
}

} // namespace

const TFuzzedPlugin kFuzzedPlugin{&MakeQuorlin, &MakeQuorlinModule, lv2::kQuorlinUri, lv2::kQuorlinUiUri};

} // namespace nimbrel::fuzz
