// Program selection and program names through the dispatcher.
#include <gtest/gtest.h>

#include <cstring>

#include "TestModule.h"

namespace nimbrel::test {

using namespace vst2test;
using ::testing::ElementsAre;

namespace {

// Fixture for the program tests; an opened module, with its dispatcher, host call record and log,
// comes from the base class.
class Programs : public TOpenedModuleTest {
protected:
  // Counts the host's audioMasterUpdateDisplay calls in the record. A request that is turned away
  // must leave this at zero.
  int Refreshes() { return static_cast<int>(Host().Calls().Count(vst2::audioMasterUpdateDisplay)); }
};

TEST_F(Programs, SelectionAppliesValuesInOrderThenRefreshes) {
  Dispatch(effect, vst2::effSetProgram, 0, 1);
  EXPECT_THAT(Log(), ElementsAre("change 0 6", "change 1 16", "change 2 2", "change 3 0.1", "host 42 0 0"));
  EXPECT_EQ(Dispatch(effect, vst2::effGetProgram), 1);
  EXPECT_EQ(Module().GetParameter(1), 16.0f);
}

TEST_F(Programs, SameOrOutOfRangeProgramIsNotServed) {
  // Program 0 is already current, and 3 and -1 are out of range. The two wide values also matter:
  // (1 << 32) + 1 cut to 32 bits would be 1, a valid program, so every request is refused only if
  // the dispatcher checks the full value.
  const vst2::VstIntPtr requests[] = {0, 3, -1, vst2::VstIntPtr{1} << 40, (vst2::VstIntPtr{1} << 32) + 1};
  for (vst2::VstIntPtr p : requests)
    Dispatch(effect, vst2::effSetProgram, 0, p);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Refreshes(), 0);
  EXPECT_EQ(Dispatch(effect, vst2::effGetProgram), 0);
}

// The log stops after parameter 1's change, whose handler throws. Parameters 2 and 3 are never
// applied, yet the host call and the new current program still follow.
TEST_F(Programs, FailingHandlerEndsTheApplicationSilently) {
  Close();
  Options().throwInChangeOf = 1;
  Open();
  // The log and the host record are cleared so that only the selection below is checked, not what
  // opening did.
  ClearLog();
  Host().Calls().Clear();
  Dispatch(effect, vst2::effSetProgram, 0, 2);
  EXPECT_THAT(Log(), ElementsAre("change 0 -6", "change 1 24", "host 42 0 0"));
  EXPECT_EQ(Dispatch(effect, vst2::effGetProgram), 2); // the program stays current
}

// An edit belongs to the current program. Leaving and coming back restores 12, and program 1 keeps
// its own value of 6.
TEST_F(Programs, ChangesStayInTheirProgram) {
  effect->setParameter(effect, 0, 1.0f); // 12 dB into program 0
  Dispatch(effect, vst2::effSetProgram, 0, 1);
  Dispatch(effect, vst2::effSetProgram, 0, 0);
  EXPECT_EQ(Module().GetParameter(0), 12.0f);
  EXPECT_EQ(Module().ProgramValue(1, 0), 6.0f);
}

TEST_F(Programs, SecondCopyAppliesThroughAutomation) {
  Close();
  Options().variant2 = true;
  Open();
  ClearLog();
  Dispatch(effect, vst2::effSetProgram, 0, 1);
  ASSERT_EQ(Log().size(), 8u); // a notice and a change for 0..2, only a change for 3, the refresh
  EXPECT_EQ(Log()[0], "host 0 0 0.75");
  EXPECT_EQ(Log()[1], "change 0 6");
  EXPECT_EQ(Log()[6], "change 3 0.1");
  EXPECT_EQ(Log()[7], "host 42 0 0");
}

TEST_F(Programs, NamesByIndexAndOfTheCurrentProgram) {
  EXPECT_EQ(Text(vst2::effGetProgramName, 0), "Alpha");
  char name[64] = "untouched";
  EXPECT_EQ(Dispatch(effect, vst2::effGetProgramNameIndexed, 2, 0, name), 1);
  EXPECT_STREQ(name, "Gamma");
  // 1 << 30 is far past the last index. A refused index must return 0 and leave the caller's
  // buffer unwritten.
  for (int bad : {3, -1, 1 << 30}) {
    std::strcpy(name, "untouched");
    EXPECT_EQ(Dispatch(effect, vst2::effGetProgramNameIndexed, bad, 0, name), 0);
    EXPECT_STREQ(name, "untouched");
  }
  char renamed[] = "Renamed";
  Dispatch(effect, vst2::effSetProgramName, 0, 0, renamed);
  EXPECT_EQ(Text(vst2::effGetProgramName, 0), "Renamed");
  EXPECT_EQ(Module().ProgramName(1), "Beta");
}

// An 80-character name is stored cut to its first 50 characters.
TEST_F(Programs, NameKeepsFiftyCharacters) {
  const std::string longName(80, 'n');
  Dispatch(effect, vst2::effSetProgramName, 0, 0, const_cast<char *>(longName.c_str()));
  EXPECT_EQ(Module().ProgramName(0), std::string(50, 'n'));
}

} // namespace

} // namespace nimbrel::test
