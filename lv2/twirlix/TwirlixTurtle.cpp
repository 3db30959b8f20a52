// Build-time tool: writes Twirlix.lv2's Turtle files from the spin module's own
// settings, so that names, ranges, defaults, scale points and programs cannot
// drift from the plug-in.   twirlix_lv2_turtle BUNDLE_DIR
#include <string>

#include "lv2/Lv2Description.h"
#include "lv2/Uris.h"
#include "twirlix/SpinControl.h"
#include "twirlix/SpinTexts.h"
#include "twirlix/TwirlixModule.h"
#include "vst2/VstModule.h"

namespace nimbrel::lv2 {
namespace {

vst2::VstIntPtr NIMBREL_VSTCALL Host(vst2::AEffect *, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void *,
                                     float) {
  return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

vst2::AEffect *MakeTwirlix() { return vst2::CreateEffect<twirlix::TTwirlixModule>(&Host); }

void Complete(vst2::TVSTModule &module, TPluginDescription &d) {
  // Coefficients: the counts its handler accepts, named as the editor names them.
  TControlPort &count = d.controls.at(twirlix::kParamCoefficients);
  count.integer = true;
  for (std::int32_t n = 1; n <= 32; ++n) {
    if (!twirlix::AcceptedCoefficientCount(n))
      continue;
    std::string name;
    twirlix::CoefficientCountName(n, name);
    count.scalePoints.push_back({static_cast<float>(n),
                                 name == "untitled" ? std::to_string(n) : std::to_string(n) + " (" + name + ")"});
  }
  // Process Type: an enumeration of the types, by their display texts.
  TControlPort &type = d.controls.at(twirlix::kParamProcessType);
  type.integer = type.enumeration = true;
  for (std::int32_t m = static_cast<std::int32_t>(type.min); m <= static_cast<std::int32_t>(type.max); ++m)
    type.scalePoints.push_back(
        {static_cast<float>(m), DisplayAt(module, twirlix::kParamProcessType, static_cast<float>(m))});
}

} // namespace
} // namespace nimbrel::lv2

int main(int argc, char **argv) {
  using namespace nimbrel::lv2;
  return RunTurtleTool(argc, argv, {&MakeTwirlix, kTwirlixUri, kTwirlixUiUri, "lv2:ModulatorPlugin", "Twirlix.so", &Complete});
}
