// Build-time tool: writes Quorlin.lv2's Turtle files from the meter module's
// own settings, so that names, ranges, defaults and programs cannot drift from
// the plug-in.   quorlin_lv2_turtle BUNDLE_DIR
#include "lv2/Lv2Description.h"
#include "lv2/Uris.h"
#include "quorlin/QuorlinModule.h"
#include "vst2/VstModule.h"

namespace {

using namespace nimbrel;

// The description does not depend on the editor: the module alone will do.
nimbrel::vst2::AEffect *MakeQuorlin() {
  return nimbrel::vst2::CreateEffect<nimbrel::quorlin::TPMModule>(nullptr, nimbrel::vst2::TConnectMode::cmKeepHost);
}

void Complete(nimbrel::vst2::TVSTModule &module, nimbrel::lv2::TPluginDescription &d) {
  // Mode: Peak (below 0.5) or RMS, by its display texts.
  nimbrel::lv2::TControlPort &mode = d.Controls.at(0);
  mode.Integer = mode.Enumeration = true;
  for (float v : {0.0f, 1.0f})
    mode.ScalePoints.push_back({v, nimbrel::lv2::DisplayAt(module, 0, v)});
}

} // namespace

int main(int argc, char **argv) {
  return nimbrel::lv2::RunTurtleTool(argc, argv,
                            {&MakeQuorlin, nimbrel::lv2::kQuorlinUri, nimbrel::lv2::kQuorlinUiUri, "lv2:AnalyserPlugin", "Quorlin.so",
                             &Complete});
}
