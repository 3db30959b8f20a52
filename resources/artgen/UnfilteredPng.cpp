/*
 * Decodes an in-memory PNG with libpng into one flat row buffer, then encodes the same pixels
 * again into a new byte vector. Read and Write both route libpng's I/O through callbacks on a
 * memory object: TReader for input, the output vector for writing. libpng errors reach Fail, which
 * throws, so each function catches, destroys its libpng structures and rethrows. RewriteUnfiltered
 * only chains the two, and the TImage carries width, height, colour type and row stride from Read
 * to Write.
 */
#include "UnfilteredPng.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace nimbrel::artgen {
namespace {

struct TReader {
  const std::vector<std::uint8_t> *bytes;
  std::size_t at = 0;
};

// Copies the next length bytes and advances the cursor; comparing with the remaining count instead
// of at + length cannot wrap, since at never passes the size. A short input ends decoding through
// png_error, which reaches Fail.
void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto *r = static_cast<TReader *>(png_get_io_ptr(png));
  if (length > r->bytes->size() - r->at)
    png_error(png, "truncated PNG");
  std::memcpy(out, r->bytes->data() + r->at, length);
  r->at += length;
}

// Appends each encoded piece, so the vector ends up holding the whole file.
void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto *out = static_cast<std::vector<std::uint8_t> *>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Nothing to flush: the bytes are already in memory.
void Flush(png_structp) {}

// libpng's error handler must not return; throwing std::runtime_error here lets the catch blocks
// in Read and Write free the libpng structures.
[[noreturn]] void Fail(png_structp, png_const_charp message) {
  throw std::runtime_error(std::string("PNG: ") + message);
}
// Warnings are discarded.
void Warn(png_structp, png_const_charp) {}

struct TImage {
  png_uint_32 width = 0, height = 0;
  int colourType = 0;
  std::vector<std::uint8_t> pixels; // rows one after another
  // Bytes per row as libpng reports them: 3 per pixel for RGB and 4 for RGBA, so a 454-wide RGB
  // picture has 1362.
  std::size_t rowBytes = 0;
};

TImage Read(const std::vector<std::uint8_t> &bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
  if (!png)
    throw std::runtime_error("PNG: no reader");
  png_infop info = png_create_info_struct(png);
  TImage image;
  try {
    // Checked inside the try so that the catch also frees png.
    if (!info)
      throw std::runtime_error("PNG: no reader");
    TReader reader{&bytes};
    png_set_read_fn(png, &reader, ReadBytes);
    png_read_info(png, info);
    int depth = 0, interlace = 0;
    png_get_IHDR(png, info, &image.width, &image.height, &depth, &image.colourType, &interlace, nullptr, nullptr);
    // Only these formats pass, so the rows can be written back byte for byte with the same depth
    // and colour type and no transforms.
    if (depth != 8 || interlace != PNG_INTERLACE_NONE ||
        (image.colourType != PNG_COLOR_TYPE_RGB && image.colourType != PNG_COLOR_TYPE_RGB_ALPHA))
      throw std::runtime_error("PNG: not 8-bit RGB or RGBA without interlacing");
    image.rowBytes = png_get_rowbytes(png, info);
    image.pixels.resize(image.rowBytes * image.height);
    // libpng reads through row pointers; each one points into the single pixel buffer at y times
    // rowBytes.
    std::vector<png_bytep> rows(image.height);
    for (png_uint_32 y = 0; y < image.height; ++y)
      rows[y] = image.pixels.data() + y * image.rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
  } catch (...) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

std::vector<std::uint8_t> Write(TImage &image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
  if (!png)
    throw std::runtime_error("PNG: no writer");
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> out;
  try {
    if (!info)
      throw std::runtime_error("PNG: no writer");
    png_set_write_fn(png, &out, WriteBytes, Flush);
    // The header repeats the picture's size and colour type at depth 8 without interlacing; no
    // ancillary chunk from the input is copied.
    png_set_IHDR(png, info, image.width, image.height, 8, image.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Filter None on every row, in place of libpng's adaptive choice.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<png_bytep> rows(image.height);
    for (png_uint_32 y = 0; y < image.height; ++y)
      rows[y] = image.pixels.data() + y * image.rowBytes;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
  } catch (...) {
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

} // namespace

std::vector<std::uint8_t> RewriteUnfiltered(const std::vector<std::uint8_t> &png) {
  TImage image = Read(png);
  return Write(image);
}

} // namespace nimbrel::artgen
