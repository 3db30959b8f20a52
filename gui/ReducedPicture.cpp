#include "gui/ReducedPicture.h"

#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

namespace nimbrel::gui {
namespace {

// The weights by which the source pixels of one axis make each new pixel: the
// overlap of [i x r, (i + 1) x r) with each source pixel (r source pixels per
// new one), over the part of it inside the source.
struct TTap {
  int first = 0;
  std::vector<float> weights;
};

std::vector<TTap> Taps(int source, int target, double r) {
  std::vector<TTap> taps(static_cast<std::size_t>(target));
  for (int i = 0; i < target; ++i) {
    const double a = i * r, b = std::min((i + 1) * r, static_cast<double>(source));
    TTap &t = taps[static_cast<std::size_t>(i)];
    t.first = std::min(source - 1, static_cast<int>(std::floor(a)));
    const int last = std::min(source - 1, static_cast<int>(std::ceil(b)) - 1);
    double total = 0;
    for (int s = t.first; s <= last; ++s) {
      const double overlap = std::max(0.0, std::min(b, s + 1.0) - std::max(a, static_cast<double>(s)));
      t.weights.push_back(static_cast<float>(overlap));
      total += overlap;
    }
    if (total <= 0) { // wholly past the edge: the edge pixel
      t.weights.assign(1, 1.0f);
      continue;
    }
    for (float &w : t.weights)
      w = static_cast<float>(w / total);
  }
  return taps;
}

struct TPremultiplied {
  float a = 0, r = 0, g = 0, b = 0;
};

} // namespace

TBitmap32 ReducePicture(const TBitmap32 &source, const TReduction &how) {
  if (how.frames < 1 || how.frameWidth < 1 || how.height < 1 || source.Empty() || source.Width() % how.frames != 0)
    return {};
  const int sourceFrame = source.Width() / how.frames;
  if (how.frameWidth > sourceFrame || how.height > source.Height() || !(how.factor >= 0) || how.factor > 1)
    return {};
  const double acrossRatio = how.factor > 0 ? 1 / how.factor : static_cast<double>(sourceFrame) / how.frameWidth;
  const double downRatio = how.factor > 0 ? 1 / how.factor : static_cast<double>(source.Height()) / how.height;
  const std::vector<TTap> across = Taps(sourceFrame, how.frameWidth, acrossRatio),
                          down = Taps(source.Height(), how.height, downRatio);

  TBitmap32 out(how.frameWidth * how.frames, how.height);
  // Rows first (each source row reduced across), then columns.
  std::vector<TPremultiplied> rows(static_cast<std::size_t>(source.Height()) * out.Width());
  for (int y = 0; y < source.Height(); ++y) {
    const TColor32 *line = source.ScanLine(y);
    TPremultiplied *dst = rows.data() + static_cast<std::size_t>(y) * out.Width();
    for (int f = 0; f < how.frames; ++f)
      for (int x = 0; x < how.frameWidth; ++x) {
        const TTap &t = across[static_cast<std::size_t>(x)];
        TPremultiplied sum;
        for (std::size_t k = 0; k < t.weights.size(); ++k) {
          const TColor32 c = line[f * sourceFrame + t.first + static_cast<int>(k)];
          const float w = t.weights[k], alpha = static_cast<float>(c >> 24) * w;
          sum.a += alpha;
          sum.r += static_cast<float>((c >> 16) & 0xFF) * alpha;
          sum.g += static_cast<float>((c >> 8) & 0xFF) * alpha;
          sum.b += static_cast<float>(c & 0xFF) * alpha;
        }
        dst[f * how.frameWidth + x] = sum;
      }
  }
  const auto channel = [](float v) {
    return static_cast<TColor32>(std::lround(std::fmin(std::fmax(v, 0.0f), 255.0f)));
  };
  for (int y = 0; y < how.height; ++y) {
    const TTap &t = down[static_cast<std::size_t>(y)];
    TColor32 *line = out.ScanLine(y);
    for (int x = 0; x < out.Width(); ++x) {
      TPremultiplied sum;
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        const TPremultiplied &p = rows[static_cast<std::size_t>(t.first + static_cast<int>(k)) * out.Width() + x];
        const float w = t.weights[k];
        sum.a += p.a * w;
        sum.r += p.r * w;
        sum.g += p.g * w;
        sum.b += p.b * w;
      }
      const TColor32 a = channel(sum.a);
      TColor32 pixel = 0;
      if (a > 0 && sum.a > 0) {
        pixel = (a << 24) | (channel(sum.r / sum.a) << 16) | (channel(sum.g / sum.a) << 8) | channel(sum.b / sum.a);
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
