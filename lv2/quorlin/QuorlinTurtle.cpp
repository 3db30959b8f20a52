// Build-time tool: writes Quorlin.lv2's Turtle files from the meter module's
// own settings, so that names, ranges, defaults and programs cannot drift from
// the plug-in.   quorlin_lv2_turtle BUNDLE_DIR
#include <cstdio>
#include <exception>
#include <string>

#include "lv2/Lv2Description.h"
#include "lv2/Uris.h"
#include "quorlin/QuorlinModule.h"
#include "resources/Vendor.h"
#include "vst2/VstModule.h"

int main(int argc, char **argv) {
  using namespace nimbrel;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BUNDLE_DIR\n", argv[0]);
    return 2;
  }
  // The description does not depend on the editor: the module alone will do.
  vst2::AEffect *effect = vst2::CreateEffect<quorlin::TPMModule>(nullptr, vst2::TConnectMode::cmKeepHost);
  if (effect == nullptr) {
    std::fprintf(stderr, "the meter module could not be made\n");
    return 1;
  }
  int rc = 0;
  try {
    vst2::TVSTModule &module = *vst2::TVSTModule::FromEffect(effect);
    lv2::TPluginDescription d = lv2::DescribeModule(module, lv2::kQuorlinUri);
    d.UiUri = lv2::kQuorlinUiUri;
    d.PluginClass = "lv2:AnalyserPlugin";
    d.Binary = "Quorlin.so";
    d.VendorHome = std::string(resources::kVendorWebAddress);
    // Mode: Peak (below 0.5) or RMS, by its display texts.
    lv2::TControlPort &mode = d.Controls.at(0);
    mode.Integer = mode.Enumeration = true;
    for (float v : {0.0f, 1.0f})
      mode.ScalePoints.push_back({v, lv2::DisplayAt(module, 0, v)});
    lv2::WriteBundleTurtle(d, argv[1]);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    rc = 1;
  }
  effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
  return rc;
}
