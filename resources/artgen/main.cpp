// Renders the plug-ins' pictures into a folder, each at every scale of
// resources/PictureScale.h (1x as NAME.png, the others as NAME_150.png and
// NAME_200.png):
//   nimbrel_artgen <font-regular.ttf> <font-bold.ttf> <output-folder> [spin|meter|all]
// The output depends only on these sources, cairo and the font files, so the
// same tree renders the same pictures every time.
#include "MeterArtwork.h"
#include "SpinArtwork.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char **argv) {
  if (argc < 4 || argc > 5) {
    std::cerr << "usage: nimbrel_artgen <font-regular.ttf> <font-bold.ttf> <output-folder> [spin|meter|all]\n";
    return 2;
  }
  const std::string which = argc == 5 ? argv[4] : "all";
  try {
    const nimbrel::artgen::TFonts fonts = nimbrel::artgen::LoadFonts(argv[1], argv[2]);
    const std::string out = argv[3];
    for (const nimbrel::resources::TPictureScale scale : nimbrel::resources::kPictureScales) {
      const auto path = [&](const char *name) {
        return out + "/" + nimbrel::resources::ScaledPictureName(name, scale) + ".png";
      };
      if (which == "spin" || which == "all") {
        nimbrel::artgen::RenderSpinBackground(fonts, path("TWIRLIX"), scale);
        nimbrel::artgen::RenderSpinDialStrip(path("STITCH"), scale);
      }
      if (which == "meter" || which == "all")
        nimbrel::artgen::RenderMeterArtwork(fonts, out, scale);
    }
  } catch (const std::exception &e) {
    std::cerr << "nimbrel_artgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
