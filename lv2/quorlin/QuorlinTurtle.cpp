// Build-time tool: writes Quorlin.lv2's Turtle files from the meter module's
// own settings, so that names, ranges, defaults and programs cannot drift from
// the plug-in.   quorlin_lv2_turtle BUNDLE_DIR
#include "lv2/Lv2Description.h"
#include "lv2/Uris.h"
#include "plugin/Module.h"
#include "quorlin/QuorlinModule.h"

namespace nimbrel::lv2 {
namespace {

plugin::TModulePtr MakeQuorlin() { return plugin::MakeModule<quorlin::TPMModule>(); }

void Complete(plugin::TVSTModule &module, TPluginDescription &d) {
  // Mode: Peak (below 0.5) or RMS, by its display texts.
  TControlPort &mode = d.controls.at(0);
  mode.integer = mode.enumeration = true;
  for (float v : {0.0f, 1.0f})
    mode.scalePoints.push_back({v, DisplayAt(module, 0, v)});
}

} // namespace
} // namespace nimbrel::lv2

int main(int argc, char **argv) {
  using namespace nimbrel::lv2;
  // Release 4.0, numbered as Twirlix's (lv2/twirlix/TwirlixTurtle.cpp): 2.0
  // and the two level outputs added.
  return RunTurtleTool(argc, argv,
                       {&MakeQuorlin, kQuorlinUri, kQuorlinUiUri, "lv2:AnalyserPlugin", "Quorlin.so",
                        "Stereo level meter: the audio passes through unchanged while it follows the peak or "
                        "smoothed (RMS) level of each channel, shown on two needle meters and reported in dB.",
                        4, 0, &Complete});
}
