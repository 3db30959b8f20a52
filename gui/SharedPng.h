#pragma once
// Pictures decoded once per process and shared read-only by every window that
// shows them. An editor's pictures are embedded PNG resources; decoding them
// (the large ones are strips of dozens of frames) is most of the cost of
// opening a window, and every window of every instance shows the same pixels.
//
// SharedPng decodes the PNG held at a given place in memory on the first
// request and hands out the same immutable bitmap for every later request of
// those bytes: the bytes are recognised by their address and length, so they
// must stay in place and unchanged for as long as this library is loaded (an
// embedded resource does; a buffer that is freed or rewritten must not be
// passed). Pictures stay in memory until the library is unloaded. A control's
// bitmap shows such a picture without a copy through AssignPixels.
//
// Thread-safe: concurrent first requests of one picture decode it once, the
// others wait for it; different pictures decode independently. A decoding
// failure (EPngError) reaches the caller and is not remembered, so the next
// request tries again, as decoding afresh would.
#include <cstdint>
#include <span>

#include "gui/Bitmap32.h"

namespace nimbrel::gui {

// The picture decoded from `png` (see above); never null, throws EPngError
// as DecodePng does. Its draw mode is opaque and its resampler nearest: a
// control that draws it otherwise says so in its own settings.
TSharedBitmap SharedPng(std::span<const std::uint8_t> png);

} // namespace nimbrel::gui
