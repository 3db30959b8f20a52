#pragma once
// The scales the editors are drawn at (1x, 1.5x and 2x) and the one rule by
// which a figure of the 1x layout becomes a figure at a scale. The artwork
// generator renders each picture at each scale from the same shapes, and the
// editors place their controls and press areas with the same rule, so a
// picture and what reacts on it agree at every scale as they do at 1x.
//
// A scale is kept as a count of half steps (2, 3, 4): every scaled figure is
// whole-number arithmetic, the same in the build-time tool and in the
// plug-ins. A coordinate v (>= 0) becomes v x factor, a half rounded up; a
// rectangle is scaled by its corners (its left and top edge and the edge
// just past its right and bottom), so rectangles that touch at 1x touch at
// every scale.
#include <string>
#include <string_view>

namespace nimbrel::resources {

// A rectangle in picture pixels, which are also the editor's client pixels.
struct TPictureRect {
  int Left, Top, Width, Height;
  constexpr int Right() const { return Left + Width - 1; }  // inclusive
  constexpr int Bottom() const { return Top + Height - 1; } // inclusive
  constexpr bool Contains(int x, int y) const { return x >= Left && x <= Right() && y >= Top && y <= Bottom(); }
};

struct TPictureScale {
  int Halves = 2;

  constexpr double Factor() const { return Halves / 2.0; }
  constexpr bool IsOne() const { return Halves == 2; }
  // A coordinate or a length measured from 0, at this scale.
  constexpr int Px(int v) const { return (v * Halves + 1) / 2; }
  constexpr TPictureRect Rect(const TPictureRect &r) const {
    const int left = Px(r.Left), top = Px(r.Top);
    return {left, top, Px(r.Left + r.Width) - left, Px(r.Top + r.Height) - top};
  }
  // A point in 1x pixels (a fraction allowed) at this scale, as the artwork
  // places what it draws: the figure times the factor.
  constexpr double At(double v) const { return v * Halves / 2.0; }
  // The suffix of a picture's resource name at this scale: none at 1x (the
  // names of the 1x pictures stand as they always have), "_150", "_200".
  constexpr std::string_view NameSuffix() const {
    return Halves == 2 ? std::string_view{} : Halves == 3 ? std::string_view{"_150"} : std::string_view{"_200"};
  }
  constexpr bool operator==(const TPictureScale &) const = default;
};

inline constexpr TPictureScale kScale100{2};
inline constexpr TPictureScale kScale150{3};
inline constexpr TPictureScale kScale200{4};
// Every scale the pictures exist at, 1x first.
inline constexpr TPictureScale kPictureScales[] = {kScale100, kScale150, kScale200};

// The picture scale nearest a factor: below 1.25 (and anything that is no
// positive number) 1x, below 1.75 1.5x, else 2x.
constexpr TPictureScale NearestPictureScale(double factor) {
  if (!(factor >= 1.25))
    return kScale100;
  return factor < 1.75 ? kScale150 : kScale200;
}

// The resource name of picture `name` at `scale`.
inline std::string ScaledPictureName(std::string_view name, TPictureScale scale) {
  std::string out(name);
  out += scale.NameSuffix();
  return out;
}

static_assert(kScale150.Px(454) == 681 && kScale150.Px(237) == 356 && kScale200.Px(237) == 474);
static_assert(kScale150.Rect({0, 0, 3, 3}).Width == 5 && kScale150.Rect({3, 3, 3, 3}).Left == 5);

} // namespace nimbrel::resources
