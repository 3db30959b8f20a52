#pragma once
// Where the meter editor's controls lie on its background pictures
// ("Background", "BackgroundOld", 454 x 187 at 1x), in picture pixels, which
// are also the editor's client pixels. The artwork generator draws the
// meters' faces, the lamp sockets and the switch slot from these figures and
// the editor places its controls on them; at another scale both take every
// figure through the one rule of PictureScale.h.
#include "resources/PictureScale.h"

namespace nimbrel::resources::meter_layout {

inline constexpr int kClientWidth = 454;
inline constexpr int kClientHeight = 187;

// The two needle meters: each shows the left 166 columns of a needle frame
// (kNeedleFrameWidth x kNeedleFrameHeight) from its top-left corner.
inline constexpr TPictureRect kLeftMeter{7, 91, 166, 97};
inline constexpr TPictureRect kRightMeter{172, 91, 166, 97};
inline constexpr int kNeedleFrameWidth = 170;
inline constexpr int kNeedleFrameHeight = 95;

// The mode lamp (its picture 32 x 32, seen through a 28 x 26 window), beside
// Peak or beside RMS, and the two press areas that choose the mode.
inline constexpr int kLampLeft = 351, kLampWidth = 28, kLampHeight = 26;
inline constexpr int kLampTopPeak = 111, kLampTopRMS = 141;
inline constexpr int kBobbleSize = 32;
inline constexpr TPictureRect kPeakArea{356, 115, 73, 23};
inline constexpr TPictureRect kRMSArea{356, 145, 72, 24};

// The style switch: its face drawn centred in this area, which a click on
// toggles the look. The faces' own sizes (looks B and A).
inline constexpr TPictureRect kStyleSwitch{352, 84, 85, 22};
inline constexpr int kStyleOldWidth = 48, kStyleOldHeight = 16;
inline constexpr int kStyleWhiteWidth = 61, kStyleWhiteHeight = 17;

} // namespace nimbrel::resources::meter_layout
