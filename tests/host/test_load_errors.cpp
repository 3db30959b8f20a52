// The loader's checks: every kind of bad file or record gives one clear line.
#include <fstream>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "host/HostLibrary.h"

namespace nimbrel::test {

namespace {

using host_test::Fixture;

struct TBadCase {
  const char *fixture;
  const char *expected; // a part of the message
};

class HostLoadErrors : public ::testing::TestWithParam<TBadCase> {};

// Two inputs and two outputs are asked for so that the mono fixture fails on its channel count.
// Every fixture must fail TryLoad with one line containing the piece, and Load must throw
// EHostError for the same file.
TEST_P(HostLoadErrors, RejectsWithOneLineMessage) {
  host::TLoadOptions options;
  options.minInputs = 2;
  options.minOutputs = 2;
  const auto result = host::TPlugin::TryLoad(Fixture(GetParam().fixture), options);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error.find(GetParam().expected), std::string::npos) << result.error;
  EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
  EXPECT_THROW(host::TPlugin::Load(Fixture(GetParam().fixture), options), host::EHostError);
}

// Each case is named after its fixture.
INSTANTIATE_TEST_SUITE_P(Fixtures, HostLoadErrors,
                         ::testing::Values(TBadCase{"fixture_no_entry", "no entry point"},
                                           TBadCase{"fixture_null_entry", "returned no effect"},
                                           TBadCase{"fixture_bad_magic", "wrong magic 0x50747356"},
                                           TBadCase{"fixture_no_dispatcher", "no dispatcher"},
                                           TBadCase{"fixture_no_process", "no process entry"},
                                           TBadCase{"fixture_absurd_counts", "absurd parameter count -3"},
                                           TBadCase{"fixture_mono", "fewer channels than asked: 1 in, 1 out"},
                                           TBadCase{"does_not_exist", "no such file"}),
                         [](const auto &info) { return std::string(info.param.fixture); });

// A text file that merely ends in .so must be refused as not a loadable library.
TEST(HostLoadErrors, TextFileNamedLikeAPluginIsNoLibrary) {
  host_test::TScratchDir dir;
  const std::string path = dir.File("notes.so");
  std::ofstream(path) << "just some text, not an ELF file\n";
  const auto result = host::TPlugin::TryLoad(path);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error.find("not a loadable shared library"), std::string::npos) << result.error;
  EXPECT_EQ(result.error.find('\n'), std::string::npos);
}

// A directory path is refused before any attempt to load it.
TEST(HostLoadErrors, DirectoryIsNoPlugin) {
  host_test::TScratchDir dir;
  const auto result = host::TPlugin::TryLoad(dir.Path().string());
  ASSERT_FALSE(result);
  EXPECT_NE(result.error.find("not a regular file"), std::string::npos) << result.error;
}

// The mono fixture fails in the cases above, yet loads when only one input and one output are
// asked. The sound fixture's unique id reads "Flty" as four characters.
TEST(HostLoadErrors, SoundFixtureLoadsAndTheMonoOneOnlyWhenFewChannelsAreAsked) {
  auto sound = host::TPlugin::TryLoad(Fixture("fixture_sound"), {2, 2, {}});
  ASSERT_TRUE(sound) << sound.error;
  EXPECT_EQ(host::FourCCText(sound.plugin->UniqueId()), "Flty");
  auto mono = host::TPlugin::TryLoad(Fixture("fixture_mono"), {1, 1, {}});
  ASSERT_TRUE(mono) << mono.error;
  EXPECT_EQ(mono.plugin->NumInputs(), 1);
}

} // namespace

} // namespace nimbrel::test
