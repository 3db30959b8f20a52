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

namespace {

using namespace nimbrel;

nimbrel::vst2::VstIntPtr NIMBREL_VSTCALL Host(nimbrel::vst2::AEffect *, nimbrel::vst2::VstInt32 opcode, nimbrel::vst2::VstInt32, nimbrel::vst2::VstIntPtr, void *,
                                     float) {
  return opcode == nimbrel::vst2::audioMasterVersion ? 2400 : 0;
}

nimbrel::vst2::AEffect *MakeTwirlix() { return nimbrel::vst2::CreateEffect<nimbrel::twirlix::TTwirlixModule>(&Host); }

void Complete(nimbrel::vst2::TVSTModule &module, nimbrel::lv2::TPluginDescription &d) {
  // Coefficients: the counts its handler accepts, named as the editor names them.
  nimbrel::lv2::TControlPort &count = d.Controls.at(nimbrel::twirlix::kParamCoefficients);
  count.Integer = true;
  for (std::int32_t n = 1; n <= 32; ++n) {
    if (!nimbrel::twirlix::AcceptedCoefficientCount(n))
      continue;
    std::string name;
    nimbrel::twirlix::CoefficientCountName(n, name);
    count.ScalePoints.push_back({static_cast<float>(n),
                                 name == "untitled" ? std::to_string(n) : std::to_string(n) + " (" + name + ")"});
  }
  // Process Type: an enumeration of the types, by their display texts.
  nimbrel::lv2::TControlPort &type = d.Controls.at(nimbrel::twirlix::kParamProcessType);
  type.Integer = type.Enumeration = true;
  for (std::int32_t m = static_cast<std::int32_t>(type.Min); m <= static_cast<std::int32_t>(type.Max); ++m)
    type.ScalePoints.push_back(
        {static_cast<float>(m), nimbrel::lv2::DisplayAt(module, nimbrel::twirlix::kParamProcessType, static_cast<float>(m))});
}

} // namespace

int main(int argc, char **argv) {
  return nimbrel::lv2::RunTurtleTool(argc, argv,
                            {&MakeTwirlix, nimbrel::lv2::kTwirlixUri, nimbrel::lv2::kTwirlixUiUri, "lv2:ModulatorPlugin", "Twirlix.so",
                             &Complete});
}
