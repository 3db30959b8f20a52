#pragma once
// Where an editor's scale comes from: the one place that says in which order
// the sources count.
//
//   1. NIMBREL_UI_SCALE in the environment, when it holds a positive number
//      (1, 1.5, 2, 150%...): the user's word, for hosts that get it wrong;
//      it overrides everything below.
//   2. The scale the host gave its editor (the core's SetEditorScale: LV2's
//      ui:scaleFactor option, a content-scale call), when positive.
//   3. The desktop's, as the window backend reads it (TWindowBackend::
//      DesktopScale): on X11 the server's Xft.dpi resource / 96, else
//      GDK_SCALE; on Windows the DPI of the host window's monitor / 96.
//   4. 1.
// The editor then draws at the nearest scale it has pictures for (1, 1.5 or
// 2: resources/PictureScale.h); this file hands over the factor as found.
#include <optional>
#include <string_view>

namespace nimbrel::gui {

// The factor by the order above; `hostScale` and `desktopScale` count only
// when positive and finite (0: none).
double ChooseUiScale(double hostScale, double desktopScale);

// A factor written as a number ("1.5", "2", "150%": a percentage; no
// locale: the decimal point is a point), when positive and finite.
std::optional<double> ParseScale(std::string_view text);

// The value of the resource Xft.dpi in an X resource database as the server
// keeps it (the RESOURCE_MANAGER property: lines "name:\tvalue"), when it is
// a positive number.
std::optional<double> XftDpiOf(std::string_view database);

// The scale GDK_SCALE asks for (a whole number >= 1), or 0.
double GdkScale();

} // namespace nimbrel::gui
