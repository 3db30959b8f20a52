/*
 * Loads the meter's pictures, at a given scale, into an image list. The list's index order is the
 * order of kPictures, which must follow TMeterImage. Each picture is read from the plug-in's
 * resources and checked against the size that the 1x layout and the scale rule give. At 1.5x, the
 * picture is reduced from its 2x copy rather than read from a 1.5x resource.
 */
#include "quorlin/editor/MeterImages.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "gui/ReducedPicture.h"
#include "gui/SharedPng.h"
#include "platform/Resources.h"
#include "resources/ResourceNames.h"

namespace nimbrel::quorlin {

namespace {

namespace layout = resources::meter_layout;

// At 1x: `frames` frames of frameWidth x height side by side.
struct TPictureSpec {
  std::string_view name;
  int frames;
  int frameWidth;
  int height;
  // Handed to the list with the bitmap, and also used when reducing a 2x picture.
  bool masked;
  // Set on look B's three pictures, which LoadMeterImages leaves empty when withLookB is false.
  bool lookB = false;
};

// In list order (TMeterImage).
constexpr TPictureSpec kPictures[] = {
    {resources::kMeterBackground, 1, layout::kClientWidth, layout::kClientHeight, false},
    {resources::kMeterBackgroundOld, 1, layout::kClientWidth, layout::kClientHeight, false, true},
    {resources::kMeterBobble, 1, layout::kBobbleSize, layout::kBobbleSize, true},
    {resources::kMeterNeedlesYellow, 63, kNeedleFrameWidth, kNeedleFrameHeight, true, true},
    {resources::kMeterNeedlesOld, 63, kNeedleFrameWidth, kNeedleFrameHeight, true},
    {resources::kMeterStyleOld, 1, layout::kStyleOldWidth, layout::kStyleOldHeight, true, true},
    {resources::kMeterStyleWhite, 1, layout::kStyleWhiteWidth, layout::kStyleWhiteHeight, true},
};

// The embedded picture `name`, decoded once per process.
gui::TSharedBitmap Embedded(const std::string &name) {
  const auto bytes = platform::FindResource(resources::kPictureType, name);
  // An absent resource stops loading by throwing, so the caller gets no half-filled list.
  if (!bytes)
    throw std::runtime_error("picture " + name + " is missing");
  return gui::SharedPng(*bytes); // decoded by the first window, then shared
}

} // namespace

void LoadMeterImages(TDIBImageList &list, resources::TPictureScale scale, bool withLookB) {
  list.Clear();
  for (const TPictureSpec &spec : kPictures) {
    const std::string name(spec.name);
    if (spec.lookB && !withLookB) {
      // An empty bitmap still takes its slot, so later pictures keep the indices that TMeterImage
      // gives them.
      list.Add(name, gui::TBitmap32(), spec.masked); // its place, empty
      continue;
    }
    // Each frame is scaled on its own and then multiplied by the frame count. For the needle
    // strips at 1.5x that is 63 × Px(170) = 63 × 255 = 16065 wide and Px(95) = 143 high; at 1x it
    // is 10710 × 95.
    const int width = spec.frames * scale.Px(spec.frameWidth), height = scale.Px(spec.height);
    gui::TBitmap32 bitmap;
    // At 1.5x, the reduction factor is 1.5 / 2.0 = 0.75.
    if (scale == resources::kScale150) {
      const gui::TSharedBitmap larger = Embedded(resources::ScaledPictureName(spec.name, resources::kScale200));
      bitmap.AssignPixels(
          gui::SharedReducedPicture(larger, {.frames = spec.frames,
                                             .frameWidth = scale.Px(spec.frameWidth),
                                             .height = height,
                                             .masked = spec.masked,
                                             .factor = scale.Factor() / resources::kScale200.Factor()}));
    } else {
      bitmap.AssignPixels(Embedded(resources::ScaledPictureName(spec.name, scale)));
    }
    // Every picture, reduced or read as it is, must match the size derived from the layout,
    // because controls are placed by that same rule.
    if (bitmap.Width() != width || bitmap.Height() != height)
      throw std::runtime_error("picture " + name + " has the wrong size");
    list.Add(name, std::move(bitmap), spec.masked);
  }
}

} // namespace nimbrel::quorlin
