// WAV files: float samples survive a round trip exactly.
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "host/vsthost/WavFile.h"

namespace nimbrel::test {

namespace {

// The samples reach ±1.5, beyond full scale, and include the smallest denormal and -2.75, so any
// clipping, scaling or flushing to zero would show.
TEST(HostWavFile, RoundTripIsBitExactIncludingValuesBeyondFullScale) {
  host_test::TScratchDir dir;
  vsthost::TAudio a;
  a.rate = 48000;
  a.samples = host::TChannelBuffers(3, 10000);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 10000; ++i)
      a.samples.Channel(c)[i] = std::sin(0.001f * static_cast<float>(i * (c + 1))) * 1.5f;
  a.samples.Channel(0)[5] = std::numeric_limits<float>::denorm_min();
  a.samples.Channel(2)[9999] = -2.75f;
  vsthost::WriteWav(dir.File("a.wav"), a);
  const vsthost::TAudio b = vsthost::ReadWav(dir.File("a.wav"));
  EXPECT_EQ(b.rate, 48000);
  ASSERT_EQ(b.samples.Channels(), 3);
  ASSERT_EQ(b.samples.Frames(), 10000);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(std::memcmp(a.samples.Channel(c), b.samples.Channel(c), 10000 * sizeof(float)), 0) << c;
}

TEST(HostWavFile, ErrorsAreOneLine) {
  host_test::TScratchDir dir;
  std::ofstream(dir.File("junk.wav")) << "RIFF? no";
  // Both a missing file and a file of junk must throw an EHostError whose message is one line and
  // names the path.
  for (const std::string &path : {dir.File("missing.wav"), dir.File("junk.wav")}) {
    try {
      vsthost::ReadWav(path);
      ADD_FAILURE() << "read " << path;
    } catch (const host::EHostError &e) {
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
  }
  vsthost::TAudio a;
  a.samples = host::TChannelBuffers(1, 4);
  // Writing into a directory that does not exist must throw.
  EXPECT_THROW(vsthost::WriteWav(dir.File("no/such/dir/x.wav"), a), host::EHostError);
}

} // namespace

} // namespace nimbrel::test
