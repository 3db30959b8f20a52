// The Windows build's own WAV reader and writer (no libsndfile there).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "host/vsthost/WavFile.h"

namespace nimbrel::test {

namespace {

using TBytes = std::vector<unsigned char>;

// Builds a path in the system temporary folder with a "nimbrel-wav-" prefix; the damaged-file loop
// reuses one name and rewrites that file for each case.
std::string TempPath(const std::string &name) {
  return (std::filesystem::temp_directory_path() / ("nimbrel-wav-" + name)).string();
}

// Writes the bytes as the whole file and replaces any earlier content; the temporary stream is
// flushed and closed at the end of the statement.
void WriteBytes(const std::string &path, const TBytes &bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TBytes ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Put16 and Put32 write the least significant byte first, which is RIFF's byte order, whatever
// order the machine itself uses.
void Put16(TBytes &b, std::uint16_t v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(TBytes &b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Copies exactly four characters, so every tag passed in must be four long, padded with a space as
// in "fmt ".
void Tag(TBytes &b, const char *t) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<unsigned char>(t[i]));
}

// A file assembled chunk by chunk; the RIFF size is filled in last.
struct TWavBuilder {
  TBytes bytes;
  // The RIFF size starts as zero and Done overwrites it, so Format and Chunk can be called in any
  // order, including orders the reader must refuse.
  TWavBuilder() {
    Tag(bytes, "RIFF");
    Put32(bytes, 0);
    Tag(bytes, "WAVE");
  }
  // Derives the byte rate and block align; for example, 22050 Hz mono 16-bit gives 44100 bytes per
  // second and 2 bytes per frame.
  TWavBuilder &Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Tag(bytes, "fmt ");
    Put32(bytes, 16);
    Put16(bytes, tag);
    Put16(bytes, channels);
    Put32(bytes, rate);
    Put32(bytes, rate * channels * bits / 8);
    Put16(bytes, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(bytes, bits);
    return *this;
  }
  // A declared size lets a chunk claim more bytes than it holds; the 0xFFFFFFFF default means the
  // body's real size is used.
  TWavBuilder &Chunk(const char *tag, const TBytes &body, std::uint32_t declared = 0xFFFFFFFF) {
    Tag(bytes, tag);
    Put32(bytes, declared == 0xFFFFFFFF ? static_cast<std::uint32_t>(body.size()) : declared);
    for (unsigned char c : body)
      bytes.push_back(c);
    // An odd body gets one zero pad byte that the size field does not count, so "abc" takes four
    // bytes and the reader must step over the pad.
    if (body.size() & 1)
      bytes.push_back(0);
    return *this;
  }
  TBytes Done() {
    const auto size = static_cast<std::uint32_t>(bytes.size() - 8);
    std::memcpy(bytes.data() + 4, &size, 4);
    return bytes;
  }
};

TEST(WavWin32, FloatSamplesComeBackBitForBit) {
  vsthost::TAudio audio;
  audio.rate = 48000;
  audio.samples = host::TChannelBuffers(2, 5);
  // Negative zero, a denormal and infinity could be hidden by a conversion or by ==, so memcmp
  // below compares their bits.
  const float left[5] = {0.5f, -0.0f, std::numeric_limits<float>::denorm_min(), 1e30f, -1.0f};
  const float right[5] = {std::numeric_limits<float>::infinity(), 0.25f, -3.5f, 1e-20f, 0.0f};
  std::memcpy(audio.samples.Channel(0), left, sizeof left);
  std::memcpy(audio.samples.Channel(1), right, sizeof right);
  const std::string path = TempPath("roundtrip.wav");
  vsthost::WriteWav(path, audio);

  const TBytes b = ReadBytes(path);
  // The expected size is 96 bytes: 12 for the RIFF header, 24 for "fmt " (an 8-byte header plus
  // 16), 12 for "fact" (8 plus 4), 8 for the data header, and 5 frames × 2 channels × 4 bytes.
  ASSERT_EQ(b.size(), 12u + 24u + 12u + 8u + 5u * 2u * 4u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // Offset 20 is the format tag, right after the 12-byte RIFF header and the fmt chunk's 8-byte
  // header; bits per sample sits at 34, and the next chunk starts at 36.
  EXPECT_EQ(b[20], 3) << "IEEE float format";
  EXPECT_EQ(b[34], 32) << "32 bits per sample";
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "fact");

  const vsthost::TAudio back = vsthost::ReadWav(path);
  EXPECT_EQ(back.rate, 48000);
  ASSERT_EQ(back.samples.Channels(), 2);
  ASSERT_EQ(back.samples.Frames(), 5);
  EXPECT_EQ(std::memcmp(back.samples.Channel(0), left, sizeof left), 0);
  EXPECT_EQ(std::memcmp(back.samples.Channel(1), right, sizeof right), 0);
  std::filesystem::remove(path);
}

TEST(WavWin32, ReaderSkipsUnknownAndOddSizedChunksAndReadsPcm) {
  TBytes pcm;
  for (std::int16_t v : {std::int16_t{16384}, std::int16_t{-32768}, std::int16_t{1}})
    Put16(pcm, static_cast<std::uint16_t>(v));
  const std::string path = TempPath("pcm.wav");
  // LIST comes before the format chunk and PEAK between the format and data chunks, so the reader
  // must find "fmt " and "data" by tag, not by position.
  WriteBytes(path, TWavBuilder()
                       .Chunk("LIST", TBytes{'a', 'b', 'c'})
                       .Format(1, 1, 22050, 16)
                       .Chunk("PEAK", TBytes(24, 7))
                       .Chunk("data", pcm)
                       .Done());
  const vsthost::TAudio a = vsthost::ReadWav(path);
  EXPECT_EQ(a.rate, 22050);
  ASSERT_EQ(a.samples.Frames(), 3);
  // 16-bit samples come back as value / 32768: 16384 gives 0.5, -32768 gives -1.0, and 1 gives
  // 1/32768, all exact in a float.
  EXPECT_EQ(a.samples.Channel(0)[0], 0.5f);
  EXPECT_EQ(a.samples.Channel(0)[1], -1.0f);
  EXPECT_EQ(a.samples.Channel(0)[2], 1.0f / 32768.0f);
  std::filesystem::remove(path);
}

TEST(WavWin32, DamagedFilesAreRefusedOrReadOnlyAsFarAsTheyGo) {
  TBytes two;
  Put32(two, 0x3F800000u); // 1.0f
  Put32(two, 0xBF800000u); // -1.0f
  struct TCase {
    const char *name;
    TBytes file;
    int frames; // -1: refused
  };
  TBytes notRiff(40, 'x');
  // "data longer than the file" claims 0x7FFFFFF0 bytes but holds 8, and the reader returns the 2
  // mono float frames that are present; in "half a frame", 12 bytes at 8 per stereo frame leave
  // one whole frame, and the last 4 bytes are dropped.
  const TCase cases[] = {
      {"not RIFF", notRiff, -1},
      {"empty", TBytes{}, -1},
      {"no data chunk", TWavBuilder().Format(3, 1, 44100, 32).Done(), -1},
      {"data before format", TWavBuilder().Chunk("data", two).Format(3, 1, 44100, 32).Done(), -1},
      {"zero channels", TWavBuilder().Format(3, 0, 44100, 32).Chunk("data", two).Done(), -1},
      {"8-bit samples", TWavBuilder().Format(1, 1, 44100, 8).Chunk("data", two).Done(), -1},
      {"format chunk longer than the file", TWavBuilder().Chunk("fmt ", TBytes(4, 0), 4000).Done(), -1},
      {"data longer than the file", TWavBuilder().Format(3, 1, 44100, 32).Chunk("data", two, 0x7FFFFFF0).Done(), 2},
      {"half a frame at the end",
       TWavBuilder().Format(3, 2, 44100, 32).Chunk("data", TBytes{0, 0, 128, 63, 0, 0, 128, 191, 1, 2, 3, 4}).Done(),
       1},
  };
  for (const TCase &c : cases) {
    const std::string path = TempPath("damaged.wav");
    WriteBytes(path, c.file);
    if (c.frames < 0) {
      EXPECT_THROW(vsthost::ReadWav(path), host::EHostError) << c.name;
    } else {
      const vsthost::TAudio a = vsthost::ReadWav(path);
      EXPECT_EQ(a.samples.Frames(), c.frames) << c.name;
    }
    std::filesystem::remove(path);
  }
  EXPECT_THROW(vsthost::ReadWav(TempPath("does-not-exist.wav")), host::EHostError);
}

} // namespace

} // namespace nimbrel::test
