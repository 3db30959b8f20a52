// Build-time tool: writes Twirlix.lv2's Turtle files from the spin module's own
// settings, so that names, ranges, defaults, scale points and programs cannot
// drift from the plug-in.   twirlix_lv2_turtle BUNDLE_DIR
#include <cstdio>
#include <exception>
#include <string>

#include "lv2/Lv2Description.h"
#include "lv2/Uris.h"
#include "resources/Vendor.h"
#include "twirlix/SpinControl.h"
#include "twirlix/SpinTexts.h"
#include "twirlix/TwirlixModule.h"
#include "vst2/VstModule.h"

namespace {

vst2::VstIntPtr NIMBREL_VSTCALL Host(vst2::AEffect *, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void *,
                                     float) {
  return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

} // namespace

int main(int argc, char **argv) {
  using namespace nimbrel;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BUNDLE_DIR\n", argv[0]);
    return 2;
  }
  vst2::AEffect *effect = vst2::CreateEffect<twirlix::TTwirlixModule>(&Host);
  if (effect == nullptr) {
    std::fprintf(stderr, "the spin module could not be made\n");
    return 1;
  }
  int rc = 0;
  try {
    vst2::TVSTModule &module = *vst2::TVSTModule::FromEffect(effect);
    lv2::TPluginDescription d = lv2::DescribeModule(module, lv2::kTwirlixUri);
    d.UiUri = lv2::kTwirlixUiUri;
    d.PluginClass = "lv2:ModulatorPlugin";
    d.Binary = "Twirlix.so";
    d.VendorHome = std::string(resources::kVendorWebAddress);
    // Coefficients: the counts its handler accepts, named as the editor names them.
    lv2::TControlPort &count = d.Controls.at(twirlix::kParamCoefficients);
    count.Integer = true;
    for (std::int32_t n = 1; n <= 32; ++n) {
      if (!twirlix::AcceptedCoefficientCount(n))
        continue;
      std::string name;
      twirlix::CoefficientCountName(n, name);
      count.ScalePoints.push_back({static_cast<float>(n),
                                   name == "untitled" ? std::to_string(n) : std::to_string(n) + " (" + name + ")"});
    }
    // Process Type: an enumeration of the types, by their display texts.
    lv2::TControlPort &type = d.Controls.at(twirlix::kParamProcessType);
    type.Integer = type.Enumeration = true;
    for (std::int32_t m = static_cast<std::int32_t>(type.Min); m <= static_cast<std::int32_t>(type.Max); ++m)
      type.ScalePoints.push_back({static_cast<float>(m), lv2::DisplayAt(module, twirlix::kParamProcessType,
                                                                        static_cast<float>(m))});
    lv2::WriteBundleTurtle(d, argv[1]);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    rc = 1;
  }
  effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
  return rc;
}
