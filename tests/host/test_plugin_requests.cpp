// The typed requests against the probe plug-in: texts, parameters, audio.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "host/HostLibrary.h"

namespace nimbrel::test {

namespace {

using host_test::Fixture;

// Each test gets a fresh probe plug-in that SetUp has loaded and opened, so every request in the
// tests goes to an opened plug-in.
class HostRequests : public ::testing::Test {
protected:
  void SetUp() override {
    plugin = host::TPlugin::Load(Fixture("fixture_probe"));
    plugin->Open();
  }
  std::unique_ptr<host::TPlugin> plugin;
};

TEST_F(HostRequests, OverlongTextsAreCutAndTerminated) {
  // The probe fills 1024 bytes with no terminator.
  const std::string name = plugin->ParameterName(0);
  // The expected 1023 characters mean one of the probe's 1024 bytes gives way to the terminator
  // the host adds.
  EXPECT_EQ(name, std::string(1023, 'n'));
  EXPECT_EQ(plugin->EffectName(), std::string(1023, 'e'));
  EXPECT_EQ(plugin->ParameterLabel(1), "dB");
}

TEST_F(HostRequests, ParameterIndexOutsideTheRecordIsRefusedBeforeThePluginSeesIt) {
  // Indices 0 and 1 are valid elsewhere in these tests, so 2 is the first one past the end; -1 and
  // 1 << 30 cover the negative side and a value far beyond it. Each of the three calls must throw
  // on its own.
  for (int bad : {-1, 2, 1 << 30}) {
    EXPECT_THROW(plugin->Parameter(bad), host::EHostError) << bad;
    EXPECT_THROW(plugin->SetParameter(bad, 0.5f), host::EHostError) << bad;
    EXPECT_THROW(plugin->ParameterDisplay(bad), host::EHostError) << bad;
  }
}

TEST_F(HostRequests, ParameterRoundTripAndTextEntry) {
  plugin->SetParameter(0, 0.25f);
  EXPECT_EQ(plugin->Parameter(0), 0.25f);
  // Text entry reports success with true. "loud" is refused with false and leaves the earlier 0.75
  // in place.
  EXPECT_TRUE(plugin->SetParameterFromText(0, "0.75"));
  EXPECT_EQ(plugin->Parameter(0), 0.75f);
  EXPECT_FALSE(plugin->SetParameterFromText(0, "loud"));
  EXPECT_EQ(plugin->Parameter(0), 0.75f);
}

TEST_F(HostRequests, ProgramNames) {
  EXPECT_EQ(plugin->ProgramName(), "First");
  plugin->SetProgramName(std::string(100, 'p')); // cut to the interface's 24 bytes
  // One of the kVstMaxProgNameLen bytes holds the terminator, so the name read back is one
  // character shorter.
  EXPECT_EQ(plugin->ProgramName(), std::string(vst2::kVstMaxProgNameLen - 1, 'p'));
  EXPECT_TRUE(plugin->ProgramNameIndexed(0).has_value());
  // Index 5 lies outside the probe's programs and yields an empty optional rather than an error.
  EXPECT_FALSE(plugin->ProgramNameIndexed(5).has_value());
}

TEST_F(HostRequests, CanDoAndVersions) {
  // CanDo answers 1 for a yes and -1 for a no.
  EXPECT_EQ(plugin->CanDo("2in2out"), 1);
  EXPECT_EQ(plugin->CanDo("bypass"), -1);
  EXPECT_EQ(plugin->VstVersion(), 2400);
  EXPECT_FALSE(plugin->InputProperties(0).has_value());
  EXPECT_FALSE(plugin->EditorRect().has_value());
  EXPECT_FALSE(plugin->OpenEditor()) << "no editor flag, no open request";
}

// With the gain at 0.5, left input sample 10 holds 10. The replacing pass writes 5 there, and the
// accumulating pass adds another 5, giving 10; the right channel gives the same values negated.
TEST_F(HostRequests, ProcessingAppliesTheGainAndAccumulates) {
  plugin->SetParameter(0, 0.5f);
  host::TChannelBuffers in(2, 64), out(2, 64);
  for (int i = 0; i < 64; ++i) {
    in.Channel(0)[i] = static_cast<float>(i);
    in.Channel(1)[i] = -static_cast<float>(i);
  }
  plugin->ProcessReplacing(in, out, 64);
  EXPECT_EQ(out.Channel(0)[10], 5.0f);
  EXPECT_EQ(out.Channel(1)[10], -5.0f);
  plugin->ProcessAccumulating(in, out, 64);
  EXPECT_EQ(out.Channel(0)[10], 10.0f);
  // A block shorter than the buffers leaves the rest alone; an empty one is fine.
  out.Clear();
  // After Clear, a 3-frame block writes only frames 0 to 2: frame 2 becomes 2 x 0.5 = 1, and frame
  // 3 keeps its cleared 0.
  plugin->ProcessReplacing(in, out, 3);
  EXPECT_EQ(out.Channel(0)[2], 1.0f);
  EXPECT_EQ(out.Channel(0)[3], 0.0f);
  EXPECT_NO_THROW(plugin->ProcessReplacing(in, out, 0));
}

TEST_F(HostRequests, BuffersThatDoNotFitAreRefused) {
  host::TChannelBuffers mono(1, 64), stereo(2, 64), shortStereo(2, 16);
  // Each call breaks one fit rule: a mono input, a mono output, a 16-frame output for 64 frames,
  // and a negative frame count.
  EXPECT_THROW(plugin->ProcessReplacing(mono, stereo, 64), host::EHostError);
  EXPECT_THROW(plugin->ProcessReplacing(stereo, mono, 64), host::EHostError);
  EXPECT_THROW(plugin->ProcessReplacing(stereo, shortStereo, 64), host::EHostError);
  EXPECT_THROW(plugin->ProcessReplacing(stereo, stereo, -1), host::EHostError);
}

TEST_F(HostRequests, NothingReachesAClosedPlugin) {
  plugin->Close();
  EXPECT_TRUE(plugin->IsClosed());
  // After Close, even the raw Dispatch throws instead of reaching the plug-in.
  EXPECT_THROW(plugin->Dispatch(vst2::effGetProgram), host::EHostError);
  EXPECT_THROW(plugin->Parameter(0), host::EHostError);
  host::TChannelBuffers b(2, 8);
  EXPECT_THROW(plugin->ProcessReplacing(b, b, 8), host::EHostError);
  EXPECT_NO_THROW(plugin->Close()) << "a second close is a no-op";
}

TEST(HostChannelBuffers, CopiesPointAtTheirOwnSamples) {
  host::TChannelBuffers a(2, 4);
  a.Channel(1)[3] = 7.0f;
  // Both the copy and the later assignment must give b storage of its own. Writing to b leaves a
  // untouched, and after b = a the values match while the channel pointers differ.
  host::TChannelBuffers b = a;
  b.Channel(1)[3] = 9.0f;
  EXPECT_EQ(a.Pointers()[1][3], 7.0f);
  EXPECT_EQ(b.Pointers()[1][3], 9.0f);
  b = a;
  EXPECT_EQ(b.Pointers()[1][3], 7.0f);
  EXPECT_NE(b.Pointers()[1], a.Pointers()[1]);
}

} // namespace

} // namespace nimbrel::test
