// The meter, for its fuzz targets (fuzz_quorlin, fuzz_lv2_quorlin).
#include "fuzz/FuzzedPlugin.h"
#include "lv2/Uris.h"
#include "plugin/Module.h"
#include "quorlin/QuorlinModule.h"
#include "quorlin/editor/MeterEditorWindow.h"
#include "vst2/Vst2Effect.h"

namespace nimbrel::fuzz {
namespace {

// The callback kept, nothing asked of the host; the plug-in's editor window.
vst2::AEffect *MakeQuorlin(vst2::THostCallback host) {
  return vst2::CreateEffect<quorlin::TPMModule>(host, vst2::TConnectMode::cmKeepHost, &quorlin::CreateMeterEditor);
}

} // namespace

const TFuzzedPlugin kFuzzedPlugin{&MakeQuorlin, lv2::kQuorlinUri, lv2::kQuorlinUiUri};

} // namespace nimbrel::fuzz
