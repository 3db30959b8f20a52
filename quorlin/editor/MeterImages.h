#pragma once
// The meter window's image list: the plug-in's seven embedded pictures, in
// the order the window's controls refer to them by index.
#include "quorlin/editor/DIBControls.h"
#include "resources/MeterLayout.h"
#include "resources/PictureScale.h"

namespace nimbrel::quorlin {

// Indices into the list.
enum TMeterImage : int {
  kImageBackground = 0,    // look A's background, opaque
  kImageBackgroundOld = 1, // look B's background, opaque
  kImageBobble = 2,        // the mode indicator
  kImageYellow = 3,        // look B's needle strip
  kImageOld = 4,           // look A's needle strip
  kImageStyleOld = 5,      // look B's style switch face
  kImageStyleWhite = 6,    // look A's style switch face
};

inline constexpr int kNeedleFrameWidth = resources::meter_layout::kNeedleFrameWidth;
inline constexpr int kNeedleFrameHeight = resources::meter_layout::kNeedleFrameHeight;

// Fills `list` (cleared first) with the seven pictures at `scale` from the
// plug-in's resources, decoded once per process and shared by every window;
// all but the backgrounds are masked. The plug-in carries them at 1x and 2x;
// at 1.5x each is made from its 2x picture (gui/ReducedPicture.h, once per
// process). Without `withLookB` look B's three pictures (kImageBackgroundOld,
// kImageYellow, kImageStyleOld) are left empty in their places, for a window
// that shows look A and loads B when it is first chosen. Throws
// std::runtime_error when a picture is missing, cannot be decoded or has the
// wrong size: a window without its pictures is not made.
void LoadMeterImages(TDIBImageList &list, resources::TPictureScale scale = resources::kScale100,
                     bool withLookB = true);

} // namespace nimbrel::quorlin
