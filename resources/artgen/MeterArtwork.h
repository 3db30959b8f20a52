#pragma once
// The meter plug-in's seven pictures.
#include "Canvas.h"

#include <string>

namespace nimbrel::artgen {

// Writes Background, BackgroundOld, Bobble, Yellow, Old, StyleOld and
// StyleWhite (.png) into `folder`.
void RenderMeterArtwork(const TFonts &fonts, const std::string &folder);

} // namespace nimbrel::artgen
