#include "gui/SharedPng.h"

#include <deque>
#include <mutex>

#include "gui/Png.h"

namespace nimbrel::gui {
namespace {

// One picture: where its PNG lies, and the picture once decoded. The entry's
// own lock is held while it decodes, so that a second request waits instead
// of decoding the same bytes again.
struct TEntry {
  const std::uint8_t *data = nullptr;
  std::size_t size = 0;
  std::mutex decoding;
  TSharedBitmap picture;
};

class TPictureTable {
public:
  TEntry &EntryFor(std::span<const std::uint8_t> png) {
    std::lock_guard lock(mutex_);
    for (TEntry &e : entries_)
      if (e.data == png.data() && e.size == png.size())
        return e;
    TEntry &e = entries_.emplace_back(); // a deque keeps earlier entries in place
    e.data = png.data();
    e.size = png.size();
    return e;
  }

private:
  std::mutex mutex_;
  std::deque<TEntry> entries_;
};

TPictureTable &Table() {
  static TPictureTable table; // made at first use, gone with the library
  return table;
}

} // namespace

TSharedBitmap SharedPng(std::span<const std::uint8_t> png) {
  TEntry &entry = Table().EntryFor(png);
  std::lock_guard lock(entry.decoding);
  if (!entry.picture)
    entry.picture = std::make_shared<const TBitmap32>(DecodePng(png));
  return entry.picture;
}

} // namespace nimbrel::gui
