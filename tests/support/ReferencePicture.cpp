/*
 * Compares a render with a PNG under the source tree's tests/reference folder, or writes the
 * render there when refreshing; on a mismatch the render is also written under the build folder's
 * reference-renders so it can be inspected. WriteRender copies the pixels into a gui bitmap and
 * encodes it as a PNG file.
 */
#include "tests/support/ReferencePicture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gui/Png.h"

namespace nimbrel::test {
namespace {

const std::string kReferenceDir = std::string(NIMBREL_SOURCE_DIR) + "/tests/reference";
const std::string kFailedRenderDir = std::string(NIMBREL_BINARY_DIR) + "/reference-renders";

} // namespace

bool UpdatingReferences() {
  const char *update = std::getenv("NIMBREL_UPDATE_REFERENCES");
  // Only the exact value "1" turns refreshing on; "true" or "yes" leave the comparison in force.
  return update != nullptr && std::strcmp(update, "1") == 0;
}

bool WriteRender(const TRender &render, const std::string &path) {
  // The pixel count must equal width times height before the copy, since memcpy reads that many
  // words: a 4 x 3 render needs exactly 12 pixels.
  if (render.width <= 0 || render.height <= 0 ||
      render.pixels.size() != static_cast<std::size_t>(render.width) * static_cast<std::size_t>(render.height))
    return false;
  gui::TBitmap32 bitmap(render.width, render.height);
  std::memcpy(bitmap.Bits(), render.pixels.data(), render.pixels.size() * sizeof(std::uint32_t));
  return gui::WritePngFile(path, bitmap);
}

::testing::AssertionResult MatchesReference(const TRender &render, const std::string &name) {
  const std::string path = kReferenceDir + "/" + name;
  if (UpdatingReferences()) {
    if (!WriteRender(render, path))
      return ::testing::AssertionFailure() << "could not write " << path;
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return ::testing::AssertionFailure() << path << " is missing";
  const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(file), {}};
  gui::TBitmap32 reference;
  try {
    // A corrupt reference becomes a test failure carrying the decoder's message instead of an
    // exception leaving the test.
    reference = gui::DecodePng(png);
  } catch (const gui::EPngError &e) {
    return ::testing::AssertionFailure() << path << " cannot be read: " << e.what();
  }

  std::string why;
  // Sizes are checked first; otherwise the pixel loop would index past the smaller picture.
  if (reference.Width() != render.width || reference.Height() != render.height) {
    why = "the render is " + std::to_string(render.width) + " x " + std::to_string(render.height) +
          ", the reference " + std::to_string(reference.Width()) + " x " + std::to_string(reference.Height());
  } else {
    int differing = 0;
    for (int y = 0; y < render.height; ++y)
      for (int x = 0; x < render.width; ++x)
        differing += reference.Pixel(x, y) != render.pixels[static_cast<std::size_t>(y) * render.width + x];
    if (differing == 0)
      return ::testing::AssertionSuccess();
    why = std::to_string(differing) + " pixels differ";
  }
  std::error_code ignored;
  // A failure to make the folder is ignored: WriteRender then fails and the message says the
  // render could not be kept.
  std::filesystem::create_directories(kFailedRenderDir, ignored);
  const std::string actual = kFailedRenderDir + "/" + name;
  const bool kept = WriteRender(render, actual);
  return ::testing::AssertionFailure() << why << " from " << path
                                       << (kept ? "; the render is in " + actual
                                                : std::string("; the render could not be kept"));
}

} // namespace nimbrel::test
