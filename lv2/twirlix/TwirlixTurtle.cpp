// Build-time tool: writes Twirlix.lv2's Turtle files from the spin module's own
// settings, so that names, ranges, defaults, scale points and programs cannot
// drift from the plug-in.   twirlix_lv2_turtle BUNDLE_DIR
#include <string>

#include "lv2/Lv2Description.h"
#include "lv2/Uris.h"
#include "plugin/Module.h"
#include "twirlix/SpinControl.h"
#include "twirlix/SpinTexts.h"
#include "twirlix/TwirlixModule.h"

namespace nimbrel::lv2 {
namespace {

plugin::TModulePtr MakeTwirlix() { return plugin::MakeModule<twirlix::TTwirlixModule>(); }

void Complete(plugin::TVSTModule &module, TPluginDescription &d) {
  // Coefficients: the counts its handler accepts, named as the editor names them.
  TControlPort &count = d.controls.at(twirlix::kParamCoefficients);
  count.integer = true;
  for (std::int32_t n = 1; n <= 32; ++n) {
    if (!twirlix::AcceptedCoefficientCount(n))
      continue;
    std::string name;
    twirlix::CoefficientCountName(n, name);
    count.scalePoints.push_back(
        {static_cast<float>(n), name == "untitled" ? std::to_string(n) : std::to_string(n) + " (" + name + ")"});
  }
  // Process Type: an enumeration of the types, by their display texts.
  TControlPort &type = d.controls.at(twirlix::kParamProcessType);
  type.integer = type.enumeration = true;
  for (std::int32_t m = static_cast<std::int32_t>(type.min); m <= static_cast<std::int32_t>(type.max); ++m)
    type.scalePoints.push_back(
        {static_cast<float>(m), DisplayAt(module, twirlix::kParamProcessType, static_cast<float>(m))});
  // LFO Speed: hertz, as the plug-in labels it for a VST 2 host. (The value is
  // the speed setting 0..13; the LFO turns at (e^(0.0533 x) - 1) x 13 Hz, the
  // same figure at both ends of the range, below it between.)
  d.controls.at(twirlix::kParamLfoSpeed).unit = "units:hz";
  // TBW spans nearly seven decades (1e-7 .. 0.5) and the programs use 0.01: on
  // a logarithmic scale that sits at three quarters of a slider's travel, on a
  // linear one within its first 2 %.
  d.controls.at(twirlix::kParamTbw).logarithmic = true;
}

} // namespace
} // namespace nimbrel::lv2

int main(int argc, char **argv) {
  using namespace nimbrel::lv2;
  // Release 2.2 (2.0 was the first stable version number, see
  // TPluginDescription; 2.2's UI works without instance access): a release
  // that adds a port raises the minor by 2, any other raises the micro by 2,
  // and builds between releases carry the odd number in between.
  return RunTurtleTool(
      argc, argv,
      {&MakeTwirlix, kTwirlixUri, kTwirlixUiUri, "lv2:ModulatorPlugin", "Twirlix.so",
       "Stereo spin effect: a frequency shifter that splits the input into quadrature pairs with two "
       "polyphase IIR phase splitters and turns them with a 0 to 13 Hz LFO, in ten stereo and mono "
       "types.",
       2, 2, &Complete});
}
