/*
 * Finds embedded pictures by name in the two plug-ins' resource tables and decodes them with
 * stb_image into 8-bit RGBA; Picture supplies the raw bytes, Decode turns them into a TRgba, and
 * At gives one pixel's four bytes.
 */
#pragma once
// Access to both plug-ins' resource tables and decoded pictures.
#include "platform/ResourceTable.h"
#include "resources/ResourceNames.h"

#include <stb_image.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nimbrel::resources {
extern const platform::TResourceTable kTwirlixResources;
extern const platform::TResourceTable kQuorlinResources;
} // namespace nimbrel::resources

namespace nimbrel::test {

inline std::optional<std::span<const std::uint8_t>> Picture(std::string_view name) {
  if (auto r = platform::FindResourceIn(resources::kTwirlixResources, resources::kPictureType, name))
    return r;
  return platform::FindResourceIn(resources::kQuorlinResources, resources::kPictureType, name);
}

// A picture decoded to 8-bit RGBA.
struct TRgba {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  // Four bytes per pixel, row after row: in a 10-wide picture, (2, 1) starts at byte (1*10+2)*4 =
  // 48.
  const std::uint8_t *At(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

inline TRgba Decode(std::string_view name) {
  TRgba out;
  auto bytes = Picture(name);
  if (!bytes)
    return out;
  int channels = 0;
  // Four channels are forced, so the buffer holds width*height*4 bytes whatever the file stores;
  // stbi_image_free releases it on every return.
  std::unique_ptr<stbi_uc, void (*)(void *)> data(
      stbi_load_from_memory(bytes->data(), static_cast<int>(bytes->size()), &out.width, &out.height, &channels, 4),
      stbi_image_free);
  if (!data)
    return {};
  out.pixels.assign(data.get(), data.get() + static_cast<std::size_t>(out.width) * out.height * 4);
  return out;
}

} // namespace nimbrel::test
