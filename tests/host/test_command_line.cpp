// The command line: what parses, and one clear error for what does not.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/vsthost/CommandLine.h"

namespace nimbrel::test {

namespace {

using vsthost::ParseCommandLine;
using TArgs = std::vector<std::string>;

// Options take their value either as the next argument or after "=". --param gives a HostValue
// setting and --param-text a Text setting, kept in the order given. rateGiven records that the
// rate was set explicitly.
TEST(HostCommandLine, RenderWithEverything) {
  const auto o = ParseCommandLine({"render", "p.so", "in.wav", "out.wav", "--program", "3", "--param", "2=0.25",
                                   "--param-text=1=stereo b", "--block", "64", "--rate=48000", "--seconds", "1.5"});
  EXPECT_EQ(o.command, vsthost::TCommand::Render);
  EXPECT_EQ(o.plugin, "p.so");
  EXPECT_EQ(o.input, "in.wav");
  EXPECT_EQ(o.output, "out.wav");
  EXPECT_EQ(o.program, 3);
  ASSERT_EQ(o.settings.size(), 2u);
  EXPECT_EQ(o.settings[0].kind, vsthost::TSetting::HostValue);
  EXPECT_EQ(o.settings[0].index, 2);
  EXPECT_EQ(o.settings[0].value, 0.25f);
  EXPECT_EQ(o.settings[1].kind, vsthost::TSetting::Text);
  EXPECT_EQ(o.settings[1].text, "stereo b");
  EXPECT_EQ(o.block, 64);
  EXPECT_EQ(o.rate, 48000);
  EXPECT_TRUE(o.rateGiven);
  EXPECT_EQ(o.seconds, 1.5);
}

// Gestures keep the order they were given in: a click is "x,y", ticks is a count, and a drag is
// "x1,y1:x2,y2". Negative coordinates are allowed.
TEST(HostCommandLine, SnapshotGesturesKeepTheirOrder) {
  const auto o =
      ParseCommandLine({"snapshot", "p.so", "o.png", "--click", "394,95", "--ticks", "3", "--drag", "10,20:-5,40"});
  ASSERT_EQ(o.gestures.size(), 3u);
  EXPECT_EQ(o.gestures[0].kind, vsthost::TGesture::Click);
  EXPECT_EQ(o.gestures[0].x1, 394);
  EXPECT_EQ(o.gestures[0].y1, 95);
  EXPECT_EQ(o.gestures[1].ticks, 3);
  EXPECT_EQ(o.gestures[2].kind, vsthost::TGesture::Drag);
  EXPECT_EQ(o.gestures[2].x2, -5);
  EXPECT_EQ(o.gestures[2].y2, 40);
}

// With only two file arguments after render, the second is the output and the input stays empty.
TEST(HostCommandLine, RenderWithoutInputUsesTheTestSignal) {
  const auto o = ParseCommandLine({"render", "p.so", "out.wav"});
  EXPECT_TRUE(o.input.empty());
  EXPECT_EQ(o.output, "out.wav");
}

// A command line that does not parse, and a piece of the one-line message it gives.
struct TBadArguments {
  TArgs args;
  // A piece that must appear in the error message, not the whole message.
  const char *message;
};

// Covers the count of file arguments per command, malformed or out-of-range option values, and
// options that belong to another command. "99999999999" is out of range for --program, and a text
// of 300 characters passes the 255 limit.
const TBadArguments kBadArguments[] = {
    // Commands and file arguments.
    {{}, "no command"},
    {{"play"}, "unknown command"},
    {{"info"}, "one plug-in file"},
    {{"info", "a.so", "b.so"}, "one plug-in file"},
    {{"render", "a.so"}, "PLUGIN [IN.wav] OUT.wav"},
    {{"render", "a", "b", "c", "d"}, "PLUGIN [IN.wav] OUT.wav"},
    {{"demo", "x"}, "no file arguments"},
    // Option values.
    {{"render", "a", "b", "--block"}, "missing value"},
    {{"render", "a", "b", "--block", "0"}, "outside 1..65536"},
    {{"render", "a", "b", "--block", "12x"}, "not a whole number"},
    {{"render", "a", "b", "--rate", "nan"}, "not a number"},
    {{"render", "a", "b", "--seconds", "-1"}, "outside"},
    {{"render", "a", "b", "--param", "0=1.5"}, "outside"},
    {{"render", "a", "b", "--param", "0:0.5"}, "expected '='"},
    {{"render", "a", "b", "--param", "-1=0.5"}, "outside"},
    {{"render", "a", "b", "--program", "99999999999"}, "outside"},
    {{"render", "a", "b", "--param-text", "1=" + std::string(300, 't')}, "longer than 255"},
    {{"snapshot", "a", "b", "--click", "12"}, "expected ','"},
    {{"snapshot", "a", "b", "--drag", "1,2"}, "expected ':'"},
    // Options of another command.
    {{"render", "a", "b", "--click", "1,2"}, "unknown option"},
    {{"snapshot", "a", "b", "--block", "8"}, "unknown option"},
};

// Found by gtest to print a parameter. Each argument is cut to 20 characters so the 300-character
// text does not flood the log.
void PrintTo(const TBadArguments &c, std::ostream *os) {
  for (const std::string &a : c.args)
    *os << a.substr(0, 20) << ' ';
}

class HostBadArguments : public ::testing::TestWithParam<TBadArguments> {};

// Parsing must throw EUsageError with the expected piece on a single line. Any other exception
// type escapes the catch and fails the test as an error.
TEST_P(HostBadArguments, AreUsageErrors) {
  const TBadArguments &c = GetParam();
  try {
    ParseCommandLine(c.args);
    ADD_FAILURE() << "accepted";
  } catch (const vsthost::EUsageError &e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
  }
}

// Cases are named by index, because the arguments hold characters not allowed in test names.
INSTANTIATE_TEST_SUITE_P(Cases, HostBadArguments, ::testing::ValuesIn(kBadArguments),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

} // namespace

} // namespace nimbrel::test
