#pragma once
// The meter plug-in's seven pictures.
#include "Canvas.h"

#include <string>

#include "resources/PictureScale.h"

namespace nimbrel::artgen {

// Writes Background, BackgroundOld, Bobble, Yellow, Old, StyleOld and
// StyleWhite at `scale` into `folder`, each named with the scale's suffix
// (resources::ScaledPictureName) and ".png".
void RenderMeterArtwork(const TFonts &fonts, const std::string &folder, resources::TPictureScale scale);

} // namespace nimbrel::artgen
