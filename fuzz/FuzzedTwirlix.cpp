// The spin plug-in, for its fuzz targets (fuzz_twirlix, fuzz_lv2_twirlix).
#include "fuzz/FuzzedPlugin.h"
#include "lv2/Uris.h"
#include "plugin/Module.h"
#include "twirlix/TwirlixModule.h"
#include "twirlix/editor/TwirlixEditorWindow.h"
#include "vst2/Vst2Effect.h"

namespace nimbrel::fuzz {
namespace {

// The module with the plug-in's editor window, as its entry file makes it.
plugin::TModulePtr MakeTwirlixModule() noexcept {
  return plugin::MakeModule<twirlix::TTwirlixModule>(&twirlix::CreateTwirlixEditor);
}

// The host's version asked, as the exported entry does.
vst2::AEffect *MakeTwirlix(vst2::THostCallback host) {
  return vst2::CreateEffect(MakeTwirlixModule(), host, vst2::TConnectMode::cmRequireHostVersion);
}

} // namespace

const TFuzzedPlugin kFuzzedPlugin{&MakeTwirlix, &MakeTwirlixModule, lv2::kTwirlixUri, lv2::kTwirlixUiUri};

} // namespace nimbrel::fuzz
