#pragma once
// The spin plug-in's pictures: the editor background and the dial strip.
#include "Canvas.h"

#include <string>

#include "resources/PictureScale.h"

namespace nimbrel::artgen {

// "TWIRLIX": 454 x 237 at 1x, opaque RGB.
void RenderSpinBackground(const TFonts &fonts, const std::string &path, resources::TPictureScale scale);
// "STITCH": 63 frames of 127 x 127 (at 1x) side by side, RGBA with soft edges.
void RenderSpinDialStrip(const std::string &path, resources::TPictureScale scale);

} // namespace nimbrel::artgen
