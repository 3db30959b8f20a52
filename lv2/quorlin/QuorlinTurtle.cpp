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
vst2::AEffect *MakeQuorlin() {
  return vst2::CreateEffect<quorlin::TPMModule>(nullptr, vst2::TConnectMode::cmKeepHost);
}

void Complete(vst2::TVSTModule &module, lv2::TPluginDescription &d) {
  // Mode: Peak (below 0.5) or RMS, by its display texts.
  lv2::TControlPort &mode = d.Controls.at(0);
  mode.Integer = mode.Enumeration = true;
  for (float v : {0.0f, 1.0f})
    mode.ScalePoints.push_back({v, lv2::DisplayAt(module, 0, v)});
}

} // namespace

int main(int argc, char **argv) {
  return lv2::RunTurtleTool(argc, argv,
                            {&MakeQuorlin, lv2::kQuorlinUri, lv2::kQuorlinUiUri, "lv2:AnalyserPlugin", "Quorlin.so",
                             &Complete});
}
