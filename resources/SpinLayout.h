#pragma once
// Where the spin editor's printed fields and press areas lie on its background
// picture ("TWIRLIX", 454 x 237 at 1x), in picture pixels, which are also the
// editor's client pixels. The artwork generator draws from these figures and
// the editor takes its press areas and the places of its controls from them,
// so what a musician sees and what reacts to a press cannot drift apart. At
// another scale every figure here goes through the one rule of
// PictureScale.h, in the artwork and in the editor alike.
#include "resources/PictureScale.h"

namespace nimbrel::resources::spin_layout {

using resources::TPictureRect;

// The editor's client area, the size of the background picture.
inline constexpr int kClientWidth = 454;
inline constexpr int kClientHeight = 237;

// Where the editor writes its three labels (top-left corners; the labels are
// sized to their text) and the labels' font height in pixels.
inline constexpr int kTypeLabelLeft = 60, kTypeLabelTop = 19;
inline constexpr int kColourLabelLeft = 76, kColourLabelTop = 57;
inline constexpr int kHzLabelLeft = 357, kHzLabelTop = 29;
inline constexpr int kLabelFontHeight = 9;

// The LFO-speed dial: its control at 223,19, one frame of the strip
// ("STITCH", frames of kDialFrameSize square) in its top 127 rows. Turning it
// follows the pointer's angle round the control's centre, so its drag and
// hover scale with its bounds.
inline constexpr TPictureRect kDialArea{223, 19, 127, 129};
inline constexpr int kDialFrameSize = 127;

// The type and colour fields: inset displays (edge line included) in which the
// editor writes the process type and the coefficient count. A press anywhere
// on a field steps it as a press on its label does.
inline constexpr TPictureRect kTypeField{54, 16, 144, 21};
inline constexpr TPictureRect kColourField{70, 54, 128, 21};

// The two step marks printed at a field's right end, each in a box of the
// field's height: the back mark (pointing left) steps as a right press does,
// the forward mark (pointing right) as a left press does.
inline constexpr int kStepMarkWidth = 14;
constexpr TPictureRect StepBackMark(const TPictureRect &field) {
  return {field.Right() + 1 - 2 * kStepMarkWidth, field.Top, kStepMarkWidth, field.Height};
}
constexpr TPictureRect StepForwardMark(const TPictureRect &field) {
  return {field.Right() + 1 - kStepMarkWidth, field.Top, kStepMarkWidth, field.Height};
}

// The printed word of the type caption (x 26..48, y 23..33): a random type.
inline constexpr TPictureRect kRandomTypeArea{26, 23, 23, 11};
// The printed web address (x 345..440, y 9..20): the vendor's web page.
inline constexpr TPictureRect kWebAddressArea{345, 9, 96, 12};

static_assert(kRandomTypeArea.Right() == 48 && kRandomTypeArea.Bottom() == 33);
static_assert(kWebAddressArea.Right() == 440 && kWebAddressArea.Bottom() == 20);

} // namespace nimbrel::resources::spin_layout
