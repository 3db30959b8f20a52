#include "gui/ReducedPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace nimbrel::gui {
namespace {

// The weights by which the source pixels of one axis make each new pixel: the
// overlap of [i x r, (i + 1) x r) with each source pixel (r source pixels per
// new one), over the part of it inside the source, in 256ths that add up to
// 256 exactly. Every new pixel has `span` weights (zeros where it takes
// fewer), starting at its first source pixel, kept in one flat table.
struct TTaps {
  int span = 1;
  std::vector<int> first;
  std::vector<std::uint32_t> weights; // span per new pixel
};

TTaps Taps(int source, int target, double r) {
  TTaps taps;
  taps.span = static_cast<int>(std::ceil(r)) + 1;
  taps.first.resize(static_cast<std::size_t>(target));
  taps.weights.assign(static_cast<std::size_t>(target) * static_cast<std::size_t>(taps.span), 0);
  std::vector<double> overlap(static_cast<std::size_t>(taps.span));
  for (int i = 0; i < target; ++i) {
    const double a = i * r, b = std::min((i + 1) * r, static_cast<double>(source));
    const int first = std::min(source - 1, static_cast<int>(std::floor(a)));
    taps.first[static_cast<std::size_t>(i)] = first;
    double total = 0;
    for (int k = 0; k < taps.span; ++k) {
      const int s = first + k;
      overlap[static_cast<std::size_t>(k)] =
          s < source ? std::max(0.0, std::min(b, s + 1.0) - std::max(a, static_cast<double>(s))) : 0.0;
      total += overlap[static_cast<std::size_t>(k)];
    }
    std::uint32_t *w = taps.weights.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(taps.span);
    if (total <= 0) { // wholly past the edge: the edge pixel
      w[0] = 256;
      continue;
    }
    // Rounded so that the weights add up to 256 exactly: the largest takes the rest.
    std::uint32_t sum = 0;
    int largest = 0;
    for (int k = 0; k < taps.span; ++k) {
      w[k] = static_cast<std::uint32_t>(overlap[static_cast<std::size_t>(k)] / total * 256.0 + 0.5);
      sum += w[k];
      if (overlap[static_cast<std::size_t>(k)] > overlap[static_cast<std::size_t>(largest)])
        largest = k;
    }
    w[largest] = w[largest] + 256 - sum;
  }
  return taps;
}

} // namespace

TBitmap32 ReducePicture(const TBitmap32 &source, const TReduction &how) {
  if (how.frames < 1 || how.frameWidth < 1 || how.height < 1 || source.Empty() || source.Width() % how.frames != 0)
    return {};
  const int sourceFrame = source.Width() / how.frames;
  if (how.frameWidth > sourceFrame || how.height > source.Height() || !(how.factor >= 0) || how.factor > 1)
    return {};
  const double acrossRatio = how.factor > 0 ? 1 / how.factor : static_cast<double>(sourceFrame) / how.frameWidth;
  const double downRatio = how.factor > 0 ? 1 / how.factor : static_cast<double>(source.Height()) / how.height;
  const TTaps across = Taps(sourceFrame, how.frameWidth, acrossRatio);
  const TTaps down = Taps(source.Height(), how.height, downRatio);

  // Premultiplied colour (channel x alpha, at most 65025) summed with weights
  // in 256ths each way stays below 2^32. A source row is premultiplied once,
  // then reduced across into a ring of as many rows as one new row takes.
  const int width = how.frameWidth * how.frames;
  const std::size_t ringRows = static_cast<std::size_t>(down.span);
  std::vector<std::uint32_t> ring(ringRows * static_cast<std::size_t>(width) * 4);
  std::vector<int> ringRow(ringRows, -1);
  // One pixel of room past each frame's end: the zero weights there read it.
  std::vector<std::uint32_t> premultiplied((static_cast<std::size_t>(source.Width()) + 4) * 4, 0);
  const auto reducedRow = [&](int y) -> const std::uint32_t * {
    const std::size_t slot = static_cast<std::size_t>(y) % ringRows;
    std::uint32_t *row = ring.data() + slot * static_cast<std::size_t>(width) * 4;
    if (ringRow[slot] == y)
      return row;
    ringRow[slot] = y;
    const TColor32 *line = source.ScanLine(y);
    for (int x = 0; x < source.Width(); ++x) {
      const TColor32 c = line[x];
      const std::uint32_t a = c >> 24;
      std::uint32_t *p = premultiplied.data() + static_cast<std::size_t>(x) * 4;
      p[0] = a * 255;
      p[1] = ((c >> 16) & 0xFF) * a;
      p[2] = ((c >> 8) & 0xFF) * a;
      p[3] = (c & 0xFF) * a;
    }
    const int span = across.span;
    for (int f = 0; f < how.frames; ++f)
      for (int x = 0; x < how.frameWidth; ++x) {
        const std::size_t i = static_cast<std::size_t>(x);
        const int first = across.first[i];
        const std::uint32_t *w = across.weights.data() + i * static_cast<std::size_t>(span);
        const std::uint32_t *p = premultiplied.data() + static_cast<std::size_t>(f * sourceFrame + first) * 4;
        std::uint32_t sum[4] = {0, 0, 0, 0};
        const int taken = std::min(span, sourceFrame - first); // never past the frame
        for (int k = 0; k < taken; ++k, p += 4)
          for (int c = 0; c < 4; ++c)
            sum[c] += p[c] * w[k];
        std::uint32_t *out = row + static_cast<std::size_t>(f * how.frameWidth + x) * 4;
        for (int c = 0; c < 4; ++c)
          out[c] = (sum[c] + 128) >> 8;
      }
    return row;
  };

  TBitmap32 out(width, how.height);
  std::vector<const std::uint32_t *> rows(ringRows);
  for (int y = 0; y < how.height; ++y) {
    const std::size_t i = static_cast<std::size_t>(y);
    const int first = down.first[i];
    const std::uint32_t *w = down.weights.data() + i * ringRows;
    const int taken = std::min(down.span, source.Height() - first);
    for (int k = 0; k < taken; ++k)
      rows[static_cast<std::size_t>(k)] = reducedRow(first + k);
    TColor32 *line = out.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t sum[4] = {0, 0, 0, 0};
      for (int k = 0; k < taken; ++k) {
        const std::uint32_t *p = rows[static_cast<std::size_t>(k)] + static_cast<std::size_t>(x) * 4;
        for (int c = 0; c < 4; ++c)
          sum[c] += p[c] * w[k];
      }
      // sum[0] is alpha x 255 x 256; the colours are channel x alpha x 256.
      const std::uint32_t alpha = (sum[0] + 255u * 128u) / (255u * 256u);
      TColor32 pixel = 0;
      if (alpha > 0) {
        const float scale = 255.0f / static_cast<float>(sum[0]);
        const auto channel = [&](std::uint32_t v) {
          return std::min<TColor32>(255u, static_cast<TColor32>(static_cast<float>(v) * scale + 0.5f));
        };
        pixel = (alpha << 24) | (channel(sum[1]) << 16) | (channel(sum[2]) << 8) | channel(sum[3]);
        if (how.masked && (pixel & 0x00FFFFFFu) == 0)
          pixel |= 0x00010101u; // visible but black: the darkest grey that is not the key
      }
      line[x] = pixel; // alpha 0 (or too little to show): black, as the masked pictures want
    }
  }
  return out;
}

namespace {

struct TEntry {
  TSharedBitmap source; // held, so that its address names it while the entry lives
  TReduction how;
  std::mutex making;
  TSharedBitmap picture;
};

std::mutex gTableMutex;
std::deque<TEntry> &Table() {
  static std::deque<TEntry> table; // a deque keeps earlier entries in place
  return table;
}

TEntry &EntryFor(const TSharedBitmap &source, const TReduction &how) {
  std::lock_guard lock(gTableMutex);
  for (TEntry &e : Table())
    if (e.source == source && e.how.frames == how.frames && e.how.frameWidth == how.frameWidth &&
        e.how.height == how.height && e.how.masked == how.masked && e.how.factor == how.factor)
      return e;
  TEntry &e = Table().emplace_back();
  e.source = source;
  e.how = how;
  return e;
}

} // namespace

TSharedBitmap SharedReducedPicture(const TSharedBitmap &source, const TReduction &how) {
  if (!source)
    return std::make_shared<const TBitmap32>();
  TEntry &entry = EntryFor(source, how);
  std::lock_guard lock(entry.making);
  if (!entry.picture)
    entry.picture = std::make_shared<const TBitmap32>(ReducePicture(*source, how));
  return entry.picture;
}

} // namespace nimbrel::gui
