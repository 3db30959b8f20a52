// Both looks of the meter editor, with the needles set by a known signal
// through the plug-in, against the reference pictures, pixel for pixel
// (tests/support/ReferencePicture.h; refreshing the references also refreshes
// the README's picture of the editor).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/quorlin_editor/MeterEditorFixture.h"
#include "tests/support/ReferencePicture.h"

namespace nimbrel::test {

using namespace meted;

namespace {

TRender Shot(TMeterSession &s) { return {kW, kH, s.Render()}; }

// 0.1 s of a 1 kHz sine, amplitude 0.5 on the left (-6.0 dB, position 25) and
// 0.9 on the right (-0.9 dB, position 42).
void FeedTones(TMeterSession &s) {
  constexpr int kFrames = 4410, kBlock = 512;
  host::TChannelBuffers in(2, kFrames), out(2, kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const double v = std::sin(2.0 * 3.14159265358979323846 * 1000.0 * i / 44100.0);
    in.Channel(0)[i] = static_cast<float>(0.5 * v);
    in.Channel(1)[i] = static_cast<float>(0.9 * v);
  }
  for (int done = 0; done < kFrames; done += kBlock) {
    const int n = std::min(kBlock, kFrames - done);
    host::TChannelBuffers a(2, n), b(2, n);
    for (int c = 0; c < 2; ++c)
      std::memcpy(a.Channel(c), in.Channel(c) + done, sizeof(float) * n);
    s.Plugin().ProcessReplacing(a, b, n);
  }
}

} // namespace

TEST(QuorlinEditorSnapshot, BothLooksMatchTheReferencePictures) {
  TMeterSession s;
  FeedTones(s);
  s.Tick();
  ASSERT_EQ(s.Needles(TLook::A), std::make_pair(25, 42));
  const TRender lookA = Shot(s);
  EXPECT_TRUE(MatchesReference(lookA, "quorlin-look-a.png"));
  s.Plugin().Click(kStyleX, kStyleY);
  ASSERT_EQ(s.Needles(TLook::B), std::make_pair(25, 42));
  EXPECT_TRUE(MatchesReference(Shot(s), "quorlin-look-b.png"));

  if (UpdatingReferences()) {
    ASSERT_TRUE(WriteRender(lookA, std::string(NIMBREL_SOURCE_DIR) + "/docs/images/quorlin-editor.png"));
  }
}

// Every editor of the process draws from the same decoded pictures: an editor
// opened beside another instance's editor in look B, and that editor closed
// and opened again, still match the reference pictures in both looks.
TEST(QuorlinEditorSnapshot, EditorsBesideAndAfterOthersMatchTheReferencePictures) {
  TMeterSession first;
  FeedTones(first);
  first.Tick();
  first.Plugin().Click(kStyleX, kStyleY); // look B
  TMeterSession second;
  FeedTones(second);
  second.Tick();
  EXPECT_TRUE(MatchesReference(Shot(second), "quorlin-look-a.png"));
  EXPECT_TRUE(MatchesReference(Shot(first), "quorlin-look-b.png"));

  first.Close();
  first.Open(); // look A again, the levels kept
  first.Tick();
  ASSERT_EQ(first.Needles(TLook::A), std::make_pair(25, 42));
  EXPECT_TRUE(MatchesReference(Shot(first), "quorlin-look-a.png"));
  second.Plugin().Click(kStyleX, kStyleY);
  EXPECT_TRUE(MatchesReference(Shot(second), "quorlin-look-b.png"));
}

} // namespace nimbrel::test
