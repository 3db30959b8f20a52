#pragma once
// The pictures' final PNG encoding. The editors decode these pictures when
// they open; rows stored without a PNG filter decode markedly faster than the
// adaptive filters a general writer picks (the decoder then merely copies each
// row), and for this artwork, mostly flat colour or transparent, they also
// compress smaller at the highest zlib level. Build-time only.
#include <cstdint>
#include <vector>

namespace nimbrel::artgen {

// The same picture, 8-bit RGB or RGBA and not interlaced, written again with
// filter type None on every row at zlib level 9; the pixels stay exactly as
// they were (ancillary chunks are dropped). Throws std::runtime_error for a
// PNG it cannot read or of another kind.
std::vector<std::uint8_t> RewriteUnfiltered(const std::vector<std::uint8_t> &png);

} // namespace nimbrel::artgen
