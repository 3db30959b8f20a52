// The spin plug-in, for its fuzz targets (fuzz_twirlix, fuzz_lv2_twirlix).
#include "fuzz/FuzzedPlugin.h"
#include "lv2/Uris.h"
#include "plugin/Module.h"
#include "twirlix/TwirlixModule.h"
#include "twirlix/editor/TwirlixEditorWindow.h"
#include "vst2/Vst2Effect.h"

namespace nimbrel::fuzz {
namespace {

// The host's version asked; the plug-in's editor window.
vst2::AEffect *MakeTwirlix(vst2::THostCallback host) {
  return vst2::CreateEffect<twirlix::TTwirlixModule>(host, vst2::TConnectMode::cmRequireHostVersion,
                                                     &twirlix::CreateTwirlixEditor);
}

} // namespace

const TFuzzedPlugin kFuzzedPlugin{&MakeTwirlix, lv2::kTwirlixUri, lv2::kTwirlixUiUri};

} // namespace nimbrel::fuzz
