/*
 * Drawing helpers for the build-time artwork generator, built on cairo and FreeType. They provide
 * colours and gradients, font loading and text placement, rounded rectangles and polar points, and
 * seeded grain. Pixels can be rewritten in place, and the result is written as a PNG. All drawing
 * calls take the caller's cairo context. The pixel helpers work directly on image surfaces, and
 * WritePng encodes a surface once it is finished.
 */
#include "Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "UnfilteredPng.h"

namespace nimbrel::artgen {

// rgb is 0xRRGGBB, so each byte is shifted out and divided by 255. For example, 0xFF8000 gives 1,
// about 0.502, and 0.
TColour Hex(std::uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Interpolates every channel, alpha included, linearly: t = 0 gives a and t = 1 gives b.
TColour Mix(const TColour &a, const TColour &b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void SetColour(cairo_t *cr, const TColour &c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void AddStop(cairo_pattern_t *p, double offset, const TColour &c) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, c.a);
}

namespace {

// Sets `gradient`, with its stops, as the source and lets the context own it.
void SetGradientSource(cairo_t *cr, cairo_pattern_t *gradient, std::initializer_list<TStop> stops) {
  for (const TStop &s : stops)
    AddStop(gradient, s.offset, s.colour);
  // The context takes its own reference to the pattern, so dropping this one leaves the pattern
  // alive for as long as it is the source.
  cairo_set_source(cr, gradient);
  cairo_pattern_destroy(gradient);
}

} // namespace

void SetLinearSource(cairo_t *cr, double x0, double y0, double x1, double y1, std::initializer_list<TStop> stops) {
  SetGradientSource(cr, cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

void SetRadialSource(cairo_t *cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                     std::initializer_list<TStop> stops) {
  SetGradientSource(cr, cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1), stops);
}

namespace {

cairo_font_face_t *LoadFace(FT_Library library, const std::string &path) {
  FT_Face face = nullptr;
  // Always loads face index 0 of the file.
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
    throw std::runtime_error("cannot load font " + path);
  // The face lives as long as the generator runs; it is never released.
  return cairo_ft_font_face_create_for_ft_face(face, 0);
}

} // namespace

TFonts LoadFonts(const std::string &regularPath, const std::string &boldPath) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0)
    throw std::runtime_error("cannot start FreeType");
  // The FreeType library is never released either, because the faces created from it must outlive
  // this call.
  return {LoadFace(library, regularPath), LoadFace(library, boldPath)};
}

void UseFont(cairo_t *cr, cairo_font_face_t *face, double pixelSize) {
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, pixelSize);
  cairo_font_options_t *options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  // Applied to the context, so the local options object can be destroyed straight away.
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

double TextWidth(cairo_t *cr, const std::string &text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // The advance is where the next text would begin, not the ink extent, so placing letters one
  // after another by it leaves no gaps.
  return e.x_advance;
}

// The y coordinate is the text's baseline. Centre shifts x by half the advance and Right by the
// whole of it.
void DrawText(cairo_t *cr, double x, double y, const std::string &text, TAlign align) {
  const double w = TextWidth(cr, text);
  if (align == TAlign::Centre)
    x -= w / 2;
  else if (align == TAlign::Right)
    x -= w;
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
  // Clears the current point that cairo_show_text leaves behind, so the next path does not begin
  // at the end of the text.
  cairo_new_path(cr);
}

double SpacedWidth(cairo_t *cr, const std::string &text, double spacing) {
  double w = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    w += TextWidth(cr, text.substr(i, 1)) + (i + 1 < text.size() ? spacing : 0);
  return w;
}

// Measures with SpacedWidth and steps x by the same amounts, so the alignment matches the width
// that is drawn.
void DrawSpaced(cairo_t *cr, double x, double y, const std::string &text, double spacing, TAlign align) {
  const double w = SpacedWidth(cr, text, spacing);
  if (align == TAlign::Centre)
    x -= w / 2;
  else if (align == TAlign::Right)
    x -= w;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string letter = text.substr(i, 1);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, letter.c_str());
    x += TextWidth(cr, letter) + spacing;
  }
  cairo_new_path(cr);
}

void RoundedRect(cairo_t *cr, double x, double y, double w, double h, double r) {
  // A new sub-path keeps the shape from joining any earlier current point. The four arcs run
  // clockwise from the top-right corner, and r = 0 gives a plain rectangle.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Angles run clockwise from straight up in y-down coordinates: 0° gives (cx, cy − radius) and 90°
// gives (cx + radius, cy).
void PolarPoint(double cx, double cy, double radius, double degrees, double &x, double &y) {
  const double a = degrees * M_PI / 180.0;
  x = cx + radius * std::sin(a);
  y = cy - radius * std::cos(a);
}

double TNoise::Next() {
  // A linear congruential step, so the same seed always yields the same sequence. The value keeps
  // the state's bits from bit 8 upward, divided by 2^24.
  state_ = state_ * 1664525u + 1013904223u;
  return (state_ >> 8) / 16777216.0;
}

namespace {

// Runs `change` on every pixel of an image surface (premultiplied ARGB in
// native words, as cairo keeps it), row by row, and tells cairo afterwards.
template <class F> void ChangePixels(cairo_surface_t *surface, F change) {
  // Flushing before touching the memory and marking it dirty afterwards keeps cairo's own view of
  // the surface in step. Rows are addressed by stride, which may exceed four bytes times the
  // width.
  cairo_surface_flush(surface);
  unsigned char *data = cairo_image_surface_get_data(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    auto *row = reinterpret_cast<std::uint32_t *>(data + y * stride);
    for (int x = 0; x < w; ++x)
      change(row[x]);
  }
  cairo_surface_mark_dirty(surface);
}

} // namespace

void AddGrain(cairo_surface_t *surface, double amount, std::uint32_t seed) {
  TNoise noise(seed);
  ChangePixels(surface, [&](std::uint32_t &pixel) {
    // The offset is uniform within ±amount × 255. For example, amount 0.02 and noise 0.75 give d =
    // 2.55.
    const double d = (noise.Next() - 0.5) * 2 * amount * 255;
    const std::uint32_t p = pixel;
    const unsigned a = p >> 24;
    std::uint32_t out = p & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      // Shifts 0, 8 and 16 are blue, green and red. The offset is scaled by alpha because the
      // values are premultiplied.
      double c = ((p >> shift) & 0xFF) + d * (a / 255.0);
      // Clamping to [0, a] keeps the pixel valid as premultiplied data; alpha itself is never
      // changed.
      c = std::fmin(std::fmax(c, 0.0), static_cast<double>(a));
      out |= static_cast<std::uint32_t>(std::lround(c)) << shift;
    }
    pixel = out;
  });
}

void PrepareMaskedPixels(cairo_surface_t *surface) {
  ChangePixels(surface, [](std::uint32_t &pixel) {
    if ((pixel >> 24) == 0)
      pixel = 0; // fully transparent: black
    else if ((pixel & 0x00FFFFFFu) == 0)
      pixel |= 0x00010101u; // visible but black: the darkest grey that is not the key
  });
}

void WritePng(cairo_surface_t *surface, const std::string &path) {
  std::vector<std::uint8_t> png;
  const auto collect = [](void *closure, const unsigned char *data, unsigned int length) {
    auto *out = static_cast<std::vector<std::uint8_t> *>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(surface, collect, &png) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot encode " + path);
  // The PNG is collected in memory so that it can be rewritten before it goes to the file.
  const std::vector<std::uint8_t> unfiltered = RewriteUnfiltered(png); // decodes faster in the editors
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char *>(unfiltered.data()), static_cast<std::streamsize>(unfiltered.size()));
  // A failed open or write shows up on flush, and any existing file has already been truncated by
  // then.
  if (!file.flush())
    throw std::runtime_error("cannot write " + path);
}

} // namespace nimbrel::artgen
