// Twirlix.vst3 and Quorlin.vst3 as a VST 3 host meets them, through our test
// host: the factory and the bundle's moduleinfo.json, the exports, the
// interfaces a host may ask for, the parameters against the VST 2 edition's
// names, units and texts, text entry, the program list, state and malformed
// state, the host habits of the torture suite (process before setup, zero
// frames, null buffers), silence flags and the bypass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/HostLibrary.h"
#include "tests/support/Signals.h"
#include "tests/vst3/Vst3Host.h"

namespace nimbrel::test {

namespace {

using namespace vst3host;

// Ids for the program-change and bypass parameters, kept apart from the module's own parameters,
// whose ids equal their indices 0, 1, …; the parameter test expects the program one (when there is
// one) right after those and the bypass one last.
constexpr ParamID kProgramId = 1000;
constexpr ParamID kBypassId = 1001;

// Nine significant digits are enough to bring any float back exactly when parsed, so the VST 2
// edition reads the same value the test means; 6.6f, for example, prints as "6.5999999".
std::string Text(float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// The VST 2 edition's shared object, loaded from NIMBREL_PLUGIN_DIR and opened, serves as the
// reference for names, texts and program contents.
std::unique_ptr<host::TPlugin> LoadVst(const std::string &name) {
  auto plugin = host::TPlugin::Load(std::string(NIMBREL_PLUGIN_DIR) + "/" + name + ".so");
  plugin->Open();
  return plugin;
}

// Reads the whole file into a string; a file that cannot be read gives an empty string, which the
// factory test asserts against.
std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The string value of "key": "value" in a JSON text (the first one; spaces
// allowed after the colon).
std::string JsonString(const std::string &json, const std::string &key) {
  // Matches only when the colon follows the closing quote directly: key Vendor looks for "Vendor":
  // and finds nothing in "Vendor" : "x".
  const std::string quotedKey = "\"" + key + "\":";
  std::size_t at = json.find(quotedKey);
  if (at == std::string::npos)
    return "<missing>";
  // Skips plain spaces after the colon, not tabs or newlines; a value that does not start with a
  // quote, such as a number or an array, gives "<missing>".
  at = json.find_first_not_of(' ', at + quotedKey.size());
  if (at == std::string::npos || json[at] != '"')
    return "<missing>";
  // The value runs from the opening quote to the next quote, so for "Name": "Twirlix" it is
  // Twirlix.
  const std::size_t end = json.find('"', at + 1);
  return end == std::string::npos ? "<missing>" : json.substr(at + 1, end - at - 1);
}

// The class id as the four 32-bit words that Word returns, eight uppercase hex digits each, 32
// characters in all, matching the CID text in moduleinfo.json.
std::string Hex(const TInterfaceId &id) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X%08X%08X%08X", id.Word(0), id.Word(1), id.Word(2), id.Word(3));
  return text;
}

// Parameterised by bundle name; module_ is loaded from that bundle before each test body runs, and
// each TInstance in a test is made from it.
class Vst3Plugin : public testing::TestWithParam<const char *> {
protected:
  std::string Name() const { return GetParam(); }
  TModule module_{BundlePath(GetParam())};
};

// --- Factory, moduleinfo, exports --------------------------------------------------------------

TEST_P(Vst3Plugin, FactoryAgreesWithModuleInfoAndTheVst2Edition) {
  // The VST 2 edition gives the vendor and effect name the factory must repeat; moduleinfo.json
  // must agree with both.
  auto vst = LoadVst(Name());
  const std::string json = ReadFile(BundlePath(Name()) + "/Contents/Resources/moduleinfo.json");
  ASSERT_FALSE(json.empty());

  PFactoryInfo factory{};
  ASSERT_EQ(module_.Factory()->getFactoryInfo(&factory), kResultOk);
  EXPECT_EQ(std::string(factory.vendor), vst->VendorString());
  EXPECT_EQ(JsonString(json, "Vendor"), factory.vendor);
  EXPECT_EQ(JsonString(json, "URL"), factory.url);
  // Exactly one class, so index 1 is refused below.
  EXPECT_EQ(module_.Factory()->countClasses(), 1);

  PClassInfo info{};
  ASSERT_EQ(module_.Factory()->getClassInfo(0, &info), kResultOk);
  EXPECT_EQ(std::string(info.category), "Audio Module Class");
  EXPECT_EQ(std::string(info.name), vst->EffectName());
  EXPECT_EQ(JsonString(json, "Name"), info.name);
  EXPECT_EQ(JsonString(json, "CID"), Hex(module_.ClassId()));
  EXPECT_EQ(module_.Factory()->getClassInfo(1, &info), kInvalidArgument);

  auto factory2 = Query<IPluginFactory2>(module_.Factory(), IPluginFactory2_iid);
  ASSERT_TRUE(factory2);
  PClassInfo2 info2{};
  ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
  EXPECT_EQ(std::string(info2.version), JsonString(json, "Version"));
  // Subcategories are one pipe-joined string here, while moduleinfo.json holds the same words as
  // an array with ", " between the items.
  EXPECT_EQ(std::string(info2.subCategories), Name() == "Twirlix" ? "Fx|Modulation" : "Fx|Analyzer");
  EXPECT_EQ(std::string(info2.vendor), factory.vendor);
  EXPECT_NE(json.find(Name() == "Twirlix" ? "[\"Fx\", \"Modulation\"]" : "[\"Fx\", \"Analyzer\"]"),
            std::string::npos);

  // A class that is not ours, and requests without a place for the answer.
  void *obj = &info;
  // The same id with the lowest bit of its last byte flipped, so createInstance must compare the
  // whole id to refuse it; obj is preset to a non-null pointer so the test sees it cleared.
  TInterfaceId other = module_.ClassId();
  other.bytes[15] ^= 1;
  EXPECT_EQ(module_.Factory()->createInstance(other.bytes, IComponent_iid.bytes, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(module_.Factory()->createInstance(module_.ClassId().bytes, IComponent_iid.bytes, nullptr),
            kInvalidArgument);
  obj = &info;
  // The right class asked for an interface it does not give: refused, and the out pointer nulled.
  EXPECT_EQ(module_.Factory()->createInstance(module_.ClassId().bytes, IPluginFactory_iid.bytes, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(module_.Factory()->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST_P(Vst3Plugin, ExportsOnlyTheEntriesAndPairsModuleExit) {
  // nm lists the dynamic symbols the binary defines, one "address type name" per line; lines with
  // fewer than three fields are skipped.
  const std::string command = "nm -D --defined-only '" + BundleBinary(BundlePath(Name())) + "'";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    char address[64], kind[8], name[400];
    if (std::sscanf(line, "%63s %7s %399s", address, kind, name) == 3)
      names.insert(name);
  }
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(names, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));

  // The test host already called ModuleEntry once. This entry raises the count to two, the two
  // exits bring it to zero, a third exit is refused, and the final entry restores the one the
  // host's teardown will pair.
  auto entry = reinterpret_cast<TModuleEntryProc>(module_.Symbol("ModuleEntry"));
  auto exit = reinterpret_cast<TModuleExitProc>(module_.Symbol("ModuleExit"));
  EXPECT_TRUE(entry(nullptr));
  EXPECT_TRUE(exit());
  EXPECT_TRUE(exit()); // the test host's own entry
  EXPECT_FALSE(exit());
  EXPECT_TRUE(entry(nullptr)); // given back to the test host
}

// --- Interfaces ---------------------------------------------------------------------------------

TEST_P(Vst3Plugin, AnswersTheInterfacesItHasAndRefusesOthers) {
  // Component, controller and units interfaces come from one instance; their FUnknown pointers
  // must be identical, which shows one object behind all three.
  TInstance p(module_);
  // One object: every interface leads to the same FUnknown.
  auto a = Query<FUnknown>(p.Component(), FUnknown_iid);
  auto b = Query<FUnknown>(p.Controller(), FUnknown_iid);
  auto c = Query<FUnknown>(p.Units(), FUnknown_iid);
  ASSERT_TRUE(a);
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_EQ(a.Get(), c.Get());
  EXPECT_TRUE(Query<IPluginBase>(p.Controller(), IPluginBase_iid));

  // A made-up id, together with real interfaces this object does not offer; each is asked of both
  // component and controller with obj preset, and both must answer kNoInterface and null it.
  TInterfaceId unknown = TInterfaceId::Make(0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321);
  for (const TInterfaceId *iid : std::initializer_list<const TInterfaceId *>{
           &unknown, &IConnectionPoint_iid, &IPlugView_iid, &IPluginFactory_iid, &IBStream_iid, &IRunLoop_iid}) {
    void *obj = &unknown;
    EXPECT_EQ(p.Component()->queryInterface(iid->bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    obj = &unknown;
    EXPECT_EQ(p.Controller()->queryInterface(iid->bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
  }
  EXPECT_EQ(p.Component()->queryInterface(IComponent_iid.bytes, nullptr), kInvalidArgument);

  // No separate controller class; zero latency and tail; 32-bit stereo only.
  TUID cid;
  // The component does not name a separate controller class, since the same object serves as
  // controller.
  EXPECT_NE(p.Component()->getControllerClassId(cid), kResultOk);
  EXPECT_EQ(p.Processor()->getLatencySamples(), 0u);
  EXPECT_EQ(p.Processor()->getTailSamples(), 0u);
  EXPECT_EQ(p.Processor()->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(p.Processor()->canProcessSampleSize(kSample64), kResultFalse);
  // Stereo in and stereo out is the only arrangement accepted; mono, or a null input array, is
  // refused.
  SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
  EXPECT_EQ(p.Processor()->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
  EXPECT_EQ(p.Processor()->setBusArrangements(&mono, 1, &mono, 1), kResultFalse);
  EXPECT_EQ(p.Processor()->setBusArrangements(nullptr, 1, &stereo, 1), kResultFalse);
  EXPECT_EQ(p.Component()->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(p.Component()->getBusCount(kEvent, kInput), 0);
  BusInfo bus{};
  ASSERT_EQ(p.Component()->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
  EXPECT_EQ(bus.channelCount, 2);
  EXPECT_EQ(p.Component()->getBusInfo(kAudio, kOutput, 1, bus), kInvalidArgument);
  EXPECT_EQ(p.Component()->getBusInfo(kEvent, kInput, 0, bus), kInvalidArgument);
  EXPECT_EQ(p.Controller()->createView("other"), nullptr);
  EXPECT_EQ(p.Controller()->createView(nullptr), nullptr);
}

// --- Parameters --------------------------------------------------------------------------------------

TEST_P(Vst3Plugin, ParametersAsTheVst2EditionShowsThem) {
  auto vst = LoadVst(Name());
  TInstance p(module_);
  // Expected count = the VST 2 parameters, plus one program parameter only when there is more than
  // one program, plus the bypass: Twirlix with 4 parameters and 6 programs gives 6, Quorlin with 1
  // parameter and one program gives 2.
  const int params = vst->NumParameters();
  const bool programs = vst->NumPrograms() > 1;
  ASSERT_EQ(p.Controller()->getParameterCount(), params + (programs ? 1 : 0) + 1);
  for (int i = 0; i < params; ++i) {
    SCOPED_TRACE(i);
    const ParameterInfo info = p.Info(i);
    // Module parameters keep their VST 2 index as their id.
    EXPECT_EQ(info.id, static_cast<ParamID>(i));
    EXPECT_EQ(p.Title(i), vst->ParameterName(i));
    EXPECT_EQ(Narrow(info.units), vst->ParameterLabel(i));
    EXPECT_EQ(info.flags & ParameterInfo::kCanAutomate, ParameterInfo::kCanAutomate);
    EXPECT_EQ(p.Display(info.id, p.Controller()->getParamNormalized(info.id)), vst->ParameterDisplay(i));
    // A fresh VST 2 instance's value stands for the default, within 1e-7.
    EXPECT_NEAR(info.defaultNormalizedValue, vst->Parameter(i), 1e-7);
  }
  // Whole steps and lists as the LV2 edition declares them.
  if (Name() == "Twirlix") {
    // stepCount is the number of whole values minus one: 31 gives parameter 0 its 32 values, and 9
    // gives parameter 1 its 10 types, the same ten the text tests step through; 0 marks a
    // continuous parameter.
    EXPECT_EQ(p.Info(0).stepCount, 31);
    EXPECT_EQ(p.Info(0).flags & ParameterInfo::kIsList, 0);
    EXPECT_EQ(p.Info(1).stepCount, 9);
    EXPECT_NE(p.Info(1).flags & ParameterInfo::kIsList, 0);
    EXPECT_EQ(p.Info(2).stepCount, 0);
    EXPECT_EQ(p.Info(3).stepCount, 0);
    const ParameterInfo program = p.Info(params);
    EXPECT_EQ(program.id, kProgramId);
    // Six programs give five steps.
    EXPECT_EQ(program.stepCount, vst->NumPrograms() - 1);
    EXPECT_NE(program.flags & ParameterInfo::kIsProgramChange, 0);
  } else {
    EXPECT_EQ(p.Info(0).stepCount, 1);
    EXPECT_NE(p.Info(0).flags & ParameterInfo::kIsList, 0);
  }
  // The bypass is the last parameter by index.
  const ParameterInfo bypass = p.Info(p.Controller()->getParameterCount() - 1);
  EXPECT_EQ(bypass.id, kBypassId);
  EXPECT_EQ(bypass.stepCount, 1);
  EXPECT_NE(bypass.flags & ParameterInfo::kIsBypass, 0);
  ParameterInfo info{};
  // Both one below the first index and one past the last index are out of range.
  EXPECT_EQ(p.Controller()->getParameterInfo(-1, info), kInvalidArgument);
  EXPECT_EQ(p.Controller()->getParameterInfo(p.Controller()->getParameterCount(), info), kInvalidArgument);
}

// The texts of values the module does not hold (as a host's automation lane
// asks for them) are the VST 2 edition's texts at those values.
TEST_P(Vst3Plugin, DisplaysOfOtherValuesAreTheVst2Texts) {
  auto vst = LoadVst(Name());
  TInstance p(module_);
  struct TCase {
    int index;
    float units;
  };
  std::vector<TCase> cases;
  if (Name() == "Twirlix") {
    for (int m = 1; m <= 10; ++m)
      cases.push_back({1, static_cast<float>(m)});
    for (float n : {1.0f, 2.0f, 7.0f, 16.0f, 32.0f, 2.5f})
      cases.push_back({0, n});
    for (float s : {0.0f, 6.6f, 13.0f})
      cases.push_back({2, s});
    cases.push_back({3, 0.2f});
  } else {
    cases = {{0, 0.0f}, {0, 1.0f}, {0, 0.3f}};
  }
  // Read from the VST 2 edition before the loop changes it; both editions start at the same
  // defaults, so it stands for the untouched display of p.
  const std::string before = vst->ParameterDisplay(0);
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " at " + Text(c.units));
    // The VST 2 edition must accept the text; the controller is then asked for the text of the
    // same plain value through its normalised form, without setting anything.
    ASSERT_TRUE(vst->SetParameterFromText(c.index, Text(c.units)));
    const ParamID id = static_cast<ParamID>(c.index);
    EXPECT_EQ(p.Display(id, p.Controller()->plainParamToNormalized(id, c.units)), vst->ParameterDisplay(c.index));
  }
  // Asking changed nothing in the instance.
  EXPECT_EQ(p.Display(0, p.Controller()->getParamNormalized(0)), before);
}

TEST(Vst3TwirlixText, TypedTextsAndNamedSteps) {
  TModule module(BundlePath("Twirlix"));
  TInstance p(module);
  auto vst = LoadVst("Twirlix");
  IEditController &c = *p.Controller();
  const std::vector<std::uint8_t> state = p.State();
  // A named type by its display text, for each type.
  for (int m = 1; m <= 10; ++m) {
    // Each type's display text comes from the VST 2 edition, is widened to UTF-16 for the
    // controller, and must parse back to plain value m.
    ASSERT_TRUE(vst->SetParameterFromText(1, std::to_string(m)));
    std::u16string text = Widen(vst->ParameterDisplay(1));
    ParamValue v = -1;
    ASSERT_EQ(c.getParamValueByString(1, text.data(), v), kResultOk) << vst->ParameterDisplay(1);
    EXPECT_DOUBLE_EQ(c.normalizedParamToPlain(1, v), m);
  }
  // Numbers as the core reads them; beyond the range to its end; junk refused.
  struct TCase {
    ParamID id;
    const char *text;
    double plain;
  };
  // Leading and trailing spaces and exponents are read ("1e1" gives 10); values outside parameter
  // 2's range clamp to its ends, 0 and 13, so "99" gives 13 and "-4" gives 0.
  for (const TCase &t : {TCase{2, "5.5", 5.5}, TCase{2, " 1e1 ", 10.0}, TCase{2, "99", 13.0}, TCase{0, "12", 12.0},
                         TCase{2, "-4", 0.0}}) {
    std::u16string text = Widen(t.text);
    ParamValue v = -1;
    ASSERT_EQ(c.getParamValueByString(t.id, text.data(), v), kResultOk) << t.text;
    EXPECT_NEAR(c.normalizedParamToPlain(t.id, v), t.plain, 1e-6) << t.text;
  }
  // Empty text, words, a second decimal point, and the names of non-finite values are all refused;
  // v is not checked after a refusal.
  for (const char *junk : {"", "fast", "1.2.3", "nan", "inf"}) {
    std::u16string text = Widen(junk);
    ParamValue v = -1;
    EXPECT_EQ(c.getParamValueByString(2, text.data(), v), kResultFalse) << junk;
  }
  ParamValue v = 0;
  EXPECT_EQ(c.getParamValueByString(2, nullptr, v), kInvalidArgument);
  std::u16string on = Widen("On");
  // The bypass parameter takes "On" as its upper end, 1.0.
  EXPECT_EQ(c.getParamValueByString(kBypassId, on.data(), v), kResultOk);
  EXPECT_EQ(v, 1.0);
  // Program names.
  std::u16string name = Widen(vst->ProgramNameIndexed(4).value_or(""));
  ASSERT_EQ(c.getParamValueByString(kProgramId, name.data(), v), kResultOk);
  EXPECT_DOUBLE_EQ(c.normalizedParamToPlain(kProgramId, v), 4.0);
  // Reading texts sets nothing.
  EXPECT_EQ(p.State(), state);
}

// Every float in a parameter's range survives the way to the normalised value
// and back (the controller's conversion, then the module's own mapping seen
// through the state).
TEST(Vst3TwirlixText, EveryUnitsValueSurvivesTheNormalisedScale) {
  TModule module(BundlePath("Twirlix"));
  TInstance p(module);
  IEditController &c = *p.Controller();
  TNoise noise(3, 1.0f);
  for (int index : {2, 3}) {
    for (int i = 0; i < 40; ++i) {
      const ParameterInfo info = p.Info(index);
      const double lo = c.normalizedParamToPlain(info.id, 0.0), hi = c.normalizedParamToPlain(info.id, 1.0);
      // units = lo + (hi − lo) · (0.5 + 0.5 · n) for a noise sample n; with n in [−1, 1] this
      // covers the whole range, and n = 0 gives the midpoint.
      const float units = static_cast<float>(lo + (hi - lo) * (0.5 + 0.5 * noise.Next()));
      ASSERT_EQ(c.setParamNormalized(info.id, c.plainParamToNormalized(info.id, units)), kResultOk);
      const std::vector<std::uint8_t> state = p.State();
      float held;
      // The state holds a 16-byte header, then one 4-byte float per parameter in index order, so
      // parameter 3's value sits at byte 28.
      std::memcpy(&held, state.data() + 16 + 4 * index, sizeof held);
      // Exact equality: the float must survive plain → normalised → plain through the module's own
      // mapping.
      EXPECT_EQ(held, units) << index << " " << Text(units);
    }
  }
}

// --- Programs -----------------------------------------------------------------------------------------

TEST(Vst3TwirlixPrograms, ProgramListAndTheProgramChangeParameter) {
  TModule module(BundlePath("Twirlix"));
  TInstance p(module);
  auto vst = LoadVst("Twirlix");
  ASSERT_EQ(p.Units()->getUnitCount(), 1);
  UnitInfo unit{};
  ASSERT_EQ(p.Units()->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(unit.id, kRootUnitId);
  EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
  ASSERT_EQ(p.Units()->getProgramListCount(), 1);
  ProgramListInfo list{};
  ASSERT_EQ(p.Units()->getProgramListInfo(0, list), kResultOk);
  EXPECT_EQ(unit.programListId, list.id);
  EXPECT_EQ(list.programCount, 6);
  String128 name{};
  // Programs run from 0 to 5, so 6 is out of range; list.id + 1 names no list.
  EXPECT_EQ(p.Units()->getProgramName(list.id, 6, name), kInvalidArgument);
  EXPECT_EQ(p.Units()->getProgramName(list.id + 1, 0, name), kInvalidArgument);
  EXPECT_EQ(p.Units()->getProgramListInfo(1, list), kInvalidArgument);

  // The host selects program 3 while not processing: the module takes its
  // values, the host is told to read them again, the controller shows them.
  const int params = vst->NumParameters();
  // Six programs map to normalised index / 5, so program 3 is 0.6; the VST 2 edition is set to the
  // same program to supply the expected texts.
  ASSERT_EQ(p.Controller()->setParamNormalized(kProgramId, 3.0 / 5.0), kResultOk);
  vst->SetProgram(3);
  EXPECT_EQ(p.Display(kProgramId, p.Controller()->getParamNormalized(kProgramId)),
            vst->ProgramNameIndexed(3).value_or(""));
  for (int i = 0; i < params; ++i)
    EXPECT_EQ(p.Display(i, p.Controller()->getParamNormalized(i)), vst->ParameterDisplay(i)) << i;
  // The host must be asked to re-read the values (kParamValuesChanged), and nothing may come back
  // as an edit.
  ASSERT_FALSE(p.Handler().restarts.empty());
  EXPECT_NE(p.Handler().restarts.back() & kParamValuesChanged, 0);
  EXPECT_TRUE(p.Handler().edits.empty()) << "the host's own change came back as an edit";
  const std::vector<std::uint8_t> state = p.State();
  // Bytes 12 to 15 of the state hold the current program as an int32.
  std::int32_t program;
  std::memcpy(&program, state.data() + 12, sizeof program);
  EXPECT_EQ(program, 3);
}

// A program chosen while the host processes: the controller shows its values
// at once; in the block, where the host also sends its controls' old values
// at the same offset (queued before or after the program's), the program
// applies whole; and the processor tells the host the program's values as
// output changes at the program's offset.
TEST(Vst3TwirlixPrograms, AProgramChosenWhileProcessingAppliesWholeAndIsReportedAsOutputChanges) {
  // Each order gets a fresh module and instance, so neither pass sees the other's program.
  for (const bool programQueuedFirst : {true, false}) {
    SCOPED_TRACE(programQueuedFirst ? "program queued first" : "program queued last");
    TModule module(BundlePath("Twirlix"));
    TInstance p(module);
    auto vst = LoadVst("Twirlix");
    const int params = vst->NumParameters();
    // The VST 2 edition at program 5 gives the texts the Twirlix instance must show once the
    // program applies.
    vst->SetProgram(5);
    p.Start(44100.0, 256);
    // The values before the program change, which the block below sends back at the same offset as
    // stale control values.
    std::vector<ParamValue> old(static_cast<std::size_t>(params));
    for (int i = 0; i < params; ++i)
      old[static_cast<std::size_t>(i)] = p.Controller()->getParamNormalized(static_cast<ParamID>(i));

    // Five steps put program 5 at normalised 1.0.
    ASSERT_EQ(p.Controller()->setParamNormalized(kProgramId, 1.0), kResultOk); // program 5
    for (int i = 0; i < params; ++i)
      EXPECT_EQ(p.Display(i, p.Controller()->getParamNormalized(i)), vst->ParameterDisplay(i)) << "shown, " << i;

    TParameterChanges changes, reported;
    if (programQueuedFirst)
      changes.Add(kProgramId, 40, 1.0);
    for (int i = 0; i < params; ++i)
      changes.Add(static_cast<ParamID>(i), 40, old[static_cast<std::size_t>(i)]);
    if (!programQueuedFirst)
      changes.Add(kProgramId, 40, 1.0);
    std::vector<float> l(256, 0.1f), r(256, -0.1f), ol(256), orr(256);
    // As in SilenceFlags: no input silence flags, no output flags asked for, and the last argument
    // collects the processor's output parameter changes.
    ASSERT_EQ(p.Process(l.data(), r.data(), ol.data(), orr.data(), 256, &changes, 0, nullptr, &reported), kResultOk);

    for (int i = 0; i < params; ++i)
      EXPECT_EQ(p.Display(i, p.Controller()->getParamNormalized(i)), vst->ParameterDisplay(i)) << "applied, " << i;
    // One queue per module parameter (the program and bypass get none), each holding a single
    // point at offset 40 equal to the value the controller now holds.
    ASSERT_EQ(reported.getParameterCount(), params);
    for (int q = 0; q < params; ++q) {
      IParamValueQueue *queue = reported.getParameterData(q);
      ASSERT_NE(queue, nullptr);
      const ParamID id = queue->getParameterId();
      ASSERT_EQ(queue->getPointCount(), 1);
      int32 offset = -1;
      ParamValue value = -1.0;
      ASSERT_EQ(queue->getPoint(0, offset, value), kResultOk);
      EXPECT_EQ(offset, 40);
      EXPECT_EQ(value, p.Controller()->getParamNormalized(id)) << "parameter " << id;
    }
    p.Stop();
  }
}

TEST(Vst3QuorlinPrograms, OneProgramNeedsNoList) {
  TModule module(BundlePath("Quorlin"));
  TInstance p(module);
  EXPECT_EQ(p.Units()->getProgramListCount(), 0);
  // -1 means the controller has no parameter with the program id.
  EXPECT_EQ(p.IndexOf(kProgramId), -1);
  UnitInfo unit{};
  ASSERT_EQ(p.Units()->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(unit.programListId, kNoProgramListId);
}

// --- State ----------------------------------------------------------------------------------------------

// Renders `frames` of the test signal through `p`, started at 44.1 kHz.
std::vector<float> Render(TInstance &p, int frames) {
  // A fixed noise seed gives each call the same input; for 3000 frames, five 512-frame blocks are
  // followed by one of 440.
  TNoise noise(11, 0.5f);
  std::vector<float> l(static_cast<std::size_t>(frames)), r(l.size()), ol(l.size()), or_(l.size());
  for (auto &x : l)
    x = noise.Next();
  for (auto &x : r)
    x = noise.Next();
  p.Start(44100.0, 512);
  for (int at = 0; at < frames; at += 512) {
    const int n = std::min(512, frames - at);
    p.Process(l.data() + at, r.data() + at, ol.data() + at, or_.data() + at, n);
  }
  p.Stop();
  // Left and right are returned one after the other, 2 × frames samples.
  ol.insert(ol.end(), or_.begin(), or_.end());
  return ol;
}

TEST_P(Vst3Plugin, StateRoundTrip) {
  TInstance a(module_);
  IEditController &c = *a.Controller();
  if (Name() == "Twirlix") {
    // Program 2 (2/5), then overrides on top of it: the float just above 7.0 checks that a value
    // off the whole steps is carried exactly, and 6.0 picks type 6.
    ASSERT_EQ(c.setParamNormalized(kProgramId, 2.0 / 5.0), kResultOk);
    ASSERT_EQ(c.setParamNormalized(2, c.plainParamToNormalized(2, std::nextafter(7.0f, 8.0f))), kResultOk);
    ASSERT_EQ(c.setParamNormalized(1, c.plainParamToNormalized(1, 6.0)), kResultOk);
  } else {
    ASSERT_EQ(c.setParamNormalized(0, 1.0), kResultOk);
  }
  const std::vector<std::uint8_t> saved = a.State();

  TInstance b(module_);
  const std::vector<std::uint8_t> fresh = b.State();
  // A saved state equal to the fresh one would make the round trip prove nothing.
  EXPECT_NE(fresh, saved);
  EXPECT_EQ(b.SetState(saved), kResultOk);
  EXPECT_EQ(b.State(), saved);
  // Each controller parameter by index, the program and bypass included, must read the same on
  // both instances.
  for (int32 i = 0; i < c.getParameterCount(); ++i) {
    const ParamID id = a.IdAt(i);
    EXPECT_EQ(b.Controller()->getParamNormalized(id), c.getParamNormalized(id)) << i;
  }
  // The same samples from both.
  EXPECT_EQ(Render(a, 3000), Render(b, 3000));

  // A stream that hands out one byte per read is read whole; the controller's
  // own state is the same record.
  TInstance d(module_);
  TMemoryStream slow(saved);
  // The stream now hands out at most one byte per read, so setState must keep reading until the
  // record is complete.
  slow.LimitReads(1);
  EXPECT_EQ(d.Component()->setState(&slow), kResultOk);
  EXPECT_EQ(d.State(), saved);
  TMemoryStream controllerState;
  EXPECT_EQ(d.Controller()->getState(&controllerState), kResultOk);
  EXPECT_EQ(controllerState.Bytes(), saved);
  EXPECT_EQ(d.Component()->getState(nullptr), kInvalidArgument);
  EXPECT_EQ(d.Component()->setState(nullptr), kInvalidArgument);
}

// Every malformed or truncated record is refused with kResultFalse, and the
// instance keeps what it had.
TEST_P(Vst3Plugin, MalformedStateIsRefusedAndChangesNothing) {
  TInstance source(module_);
  IEditController &c = *source.Controller();
  ASSERT_EQ(c.setParamNormalized(0, 1.0), kResultOk);
  const std::vector<std::uint8_t> good = source.State();
  const std::size_t size = good.size();
  // The record is a 16-byte header, 4 bytes per parameter and 1 bypass byte: 33 bytes for Twirlix,
  // 21 for Quorlin.
  ASSERT_EQ(size, 16 + 4 * static_cast<std::size_t>(Name() == "Twirlix" ? 4 : 1) + 1);

  // A copy of the good record with bytes overwritten starting at offset at.
  auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    std::vector<std::uint8_t> s = good;
    std::copy(bytes.begin(), bytes.end(), s.begin() + static_cast<std::ptrdiff_t>(at));
    return s;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<std::uint8_t> nanBytes(4), infBytes(4);
  std::memcpy(nanBytes.data(), &nan, 4);
  std::memcpy(infBytes.data(), &inf, 4);
  // Each case spoils one field: the magic at byte 0, the little-endian version at byte 4, the
  // parameter count at byte 8, the program at byte 12, the first value at byte 16, and the bypass
  // byte at the end.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> bad = {
      {"magic", with(0, {'X'})},
      {"version 2", with(4, {2, 0, 0, 0})},
      {"version 0", with(4, {0, 0, 0, 0})},
      {"one parameter more", with(8, {static_cast<std::uint8_t>(good[8] + 1)})},
      {"count huge", with(8, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"program beyond the list", with(12, {99, 0, 0, 0})},
      {"program negative", with(12, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"NaN value", with(16, nanBytes)},
      {"infinite value", with(16, infBytes)},
      {"bypass 2", with(size - 1, {2})},
  };
  // Every prefix from 0 to size − 1 bytes, 33 of them for Twirlix.
  for (std::size_t n = 0; n < size; ++n)
    bad.push_back({"truncated to " + std::to_string(n), std::vector<std::uint8_t>(good.begin(), good.begin() + n)});

  TInstance target(module_);
  const std::vector<std::uint8_t> before = target.State();
  for (auto &[what, bytes] : bad) {
    SCOPED_TRACE(what);
    EXPECT_EQ(target.SetState(bytes), kResultFalse);
    EXPECT_EQ(target.State(), before);
  }
  // Bytes after the record are another part's: read past, not looked at.
  std::vector<std::uint8_t> longer = good;
  // One trailing byte beyond the record is accepted, and the state read back omits it.
  longer.push_back(0xAB);
  EXPECT_EQ(target.SetState(longer), kResultOk);
  EXPECT_EQ(target.State(), good);
}

// --- Host habits ------------------------------------------------------------------------------------------

TEST_P(Vst3Plugin, ProcessBeforeSetupZeroFramesAndNullBuffers) {
  TInstance p(module_);
  std::vector<float> l(256, 0.25f), r(256, -0.25f), ol(256, 7.0f), orr(256, 7.0f);
  // Before setupProcessing and setActive: the module's defaults serve.
  EXPECT_EQ(p.Process(l.data(), r.data(), ol.data(), orr.data(), 256), kResultOk);
  for (float x : ol)
    ASSERT_TRUE(std::isfinite(x));
  // The last frame was overwritten, so a whole block was processed.
  EXPECT_NE(ol[255], 7.0f);

  // Zero frames: a parameter flush; the change is applied, nothing written.
  const ParamID id = 0;
  // The value on the far side of the current one, so the change is visible whichever side the
  // default lies on.
  const ParamValue target = p.Controller()->getParamNormalized(id) > 0.5 ? 0.0 : 1.0;
  TParameterChanges flush;
  flush.Add(id, 0, target);
  std::fill(ol.begin(), ol.end(), 7.0f);
  EXPECT_EQ(p.Process(l.data(), r.data(), ol.data(), orr.data(), 0, &flush), kResultOk);
  EXPECT_EQ(ol[0], 7.0f);
  EXPECT_EQ(p.Controller()->getParamNormalized(id), target);
  TInstance reference(module_);
  ASSERT_EQ(reference.Controller()->setParamNormalized(id, target), kResultOk);
  // The change applied through the block must leave the same state as the same value set on a
  // fresh controller.
  EXPECT_EQ(p.State(), reference.State());

  // Null and short buffers of every kind: answered, nothing written where
  // there is nothing, no crash; changes still applied.
  p.Start(44100.0, 256);
  // Null outputs, null inputs, one null output channel, and a negative frame count each answer
  // kResultOk.
  EXPECT_EQ(p.Process(l.data(), r.data(), nullptr, nullptr, 256), kResultOk);
  EXPECT_EQ(p.Process(nullptr, nullptr, ol.data(), orr.data(), 256), kResultOk);
  EXPECT_EQ(p.Process(l.data(), r.data(), ol.data(), nullptr, 256), kResultOk);
  EXPECT_EQ(p.Process(l.data(), r.data(), ol.data(), orr.data(), -5), kResultOk);
  // A bare ProcessData with no buses; its change at offset 10 must still reach the controller.
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.numSamples = 256;
  TParameterChanges back;
  back.Add(id, 10, 1.0 - target);
  data.inputParameterChanges = &back;
  EXPECT_EQ(p.Processor()->process(data), kResultOk); // no buses at all
  EXPECT_EQ(p.Controller()->getParamNormalized(id), 1.0 - target);
  AudioBusBuffers empty{};
  data.numInputs = data.numOutputs = 1;
  data.inputs = data.outputs = &empty;
  EXPECT_EQ(p.Processor()->process(data), kResultOk); // buses without channels
  // With 64-bit samples, even channel-less buses are refused with kInvalidArgument.
  data.symbolicSampleSize = kSample64;
  EXPECT_EQ(p.Processor()->process(data), kInvalidArgument);

  // Queues that misbehave: points out of order, beyond the block, before it,
  // NaN values, unknown ids.
  TParameterChanges odd;
  // Points out of order, one far past the block, one before it, a NaN for parameter 2, and an id
  // no parameter has; the value held afterwards is the last point added, -7 → 0.25, not the latest
  // offset.
  odd.Add(id, 200, 0.5);
  odd.Add(id, 100, target);
  odd.Add(id, 100000, 1.0 - target);
  odd.Add(id, -7, 0.25);
  odd.Add(2, 5, std::numeric_limits<double>::quiet_NaN());
  odd.Add(5555, 5, 1.0);
  EXPECT_EQ(p.Process(l.data(), r.data(), ol.data(), orr.data(), 256, &odd), kResultOk);
  for (float x : ol)
    ASSERT_TRUE(std::isfinite(x));
  EXPECT_EQ(p.Controller()->getParamNormalized(id), 0.25); // the last point, as given
  // A maximum block size of 0, and then a NaN sample rate, must each make setupProcessing fail.
  ProcessSetup bad{kRealtime, kSample32, 0, 44100.0};
  EXPECT_EQ(p.Processor()->setupProcessing(bad), kResultFalse);
  bad = {kRealtime, kSample32, 512, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(p.Processor()->setupProcessing(bad), kResultFalse);
}

// An input channel flagged silent is read as silence whatever its buffer
// holds; an output channel is flagged silent exactly when it holds only zeros.
TEST_P(Vst3Plugin, SilenceFlags) {
  // flagged reads 0.75 in every input sample but has both input channels flagged silent (bits 0
  // and 1, value 3); zeros reads real zeros with no flags. Their outputs must match sample for
  // sample over four blocks.
  TInstance flagged(module_), zeros(module_);
  flagged.Start(44100.0, 512);
  zeros.Start(44100.0, 512);
  std::vector<float> garbage(512, 0.75f), silence(512, 0.0f);
  // Bit 0 is set when the left output is all zeros and bit 1 when the right is, so two silent
  // channels give 3.
  auto flagsOf = [](const std::vector<float> &l, const std::vector<float> &r) {
    const auto zero = [](const std::vector<float> &c) {
      return std::all_of(c.begin(), c.end(), [](float x) { return x == 0.0f; });
    };
    return (zero(l) ? 1u : 0u) | (zero(r) ? 2u : 0u);
  };
  for (int block = 0; block < 4; ++block) {
    std::vector<float> ol(512, 1.0f), orr(512, 1.0f), zl(512, 1.0f), zr(512, 1.0f);
    // Preset to a value no flag pair can give (at most 3), so output flags that were never written
    // show up.
    uint64 flags = 99, zeroFlags = 99;
    ASSERT_EQ(flagged.Process(garbage.data(), garbage.data(), ol.data(), orr.data(), 512, nullptr, 3, &flags),
              kResultOk);
    ASSERT_EQ(zeros.Process(silence.data(), silence.data(), zl.data(), zr.data(), 512, nullptr, 0, &zeroFlags),
              kResultOk);
    EXPECT_EQ(ol, zl);
    EXPECT_EQ(orr, zr);
    EXPECT_EQ(flags, flagsOf(ol, orr));
    EXPECT_EQ(zeroFlags, flags);
  }
  if (Name() == "Quorlin") { // passes audio through: silence in, silence flagged out
    std::vector<float> ol(512, 1.0f), orr(512, 1.0f);
    uint64 flags = 0;
    ASSERT_EQ(flagged.Process(garbage.data(), garbage.data(), ol.data(), orr.data(), 512, nullptr, 3, &flags),
              kResultOk);
    EXPECT_EQ(flags, 3u);
  }
  // Sound in: nothing flagged.
  std::vector<float> ol(512), orr(512);
  uint64 flags = 99;
  // No input flags and a non-zero input must clear both output flags.
  ASSERT_EQ(flagged.Process(garbage.data(), garbage.data(), ol.data(), orr.data(), 512, nullptr, 0, &flags),
            kResultOk);
  EXPECT_EQ(flags, 0u);
}

// The bypass passes the input through once switched, fades over a short span
// with no step larger than the signals' own plus the fade's share, and coming
// back gives exactly what a plug-in never bypassed gives.
TEST_P(Vst3Plugin, BypassPassesThroughWithoutAClick) {
  // 16 blocks of 512; the bypass switches on at frame 1000 (offset 488 in the block starting at
  // 512) and off at frame 5000 (offset 392 in the block starting at 4608); each switch fades over
  // 256 frames.
  constexpr int kFrames = 8192, kBlock = 512, kOn = 1000, kOff = 5000, kFade = 256;
  std::vector<float> l(kFrames), r(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    l[static_cast<std::size_t>(i)] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    r[static_cast<std::size_t>(i)] = 0.5f * std::cos(0.031f * static_cast<float>(i));
  }
  // A fresh instance per render; the output buffers start as copies of the input, so in place the
  // plug-in reads the same input from them.
  auto render = [&](bool bypassing, bool inPlace) {
    TInstance p(module_);
    if (Name() == "Twirlix") { // a type that moves the sound well away from the dry one
      EXPECT_EQ(p.Controller()->setParamNormalized(1, p.Controller()->plainParamToNormalized(1, 3)), kResultOk);
    }
    p.Start(44100.0, kBlock);
    std::vector<float> ol = l, orr = r;
    for (int at = 0; at < kFrames; at += kBlock) {
      TParameterChanges changes;
      if (bypassing && kOn >= at && kOn < at + kBlock)
        changes.Add(kBypassId, kOn - at, 1.0);
      if (bypassing && kOff >= at && kOff < at + kBlock)
        changes.Add(kBypassId, kOff - at, 0.0);
      const float *inL = inPlace ? ol.data() + at : l.data() + at;
      const float *inR = inPlace ? orr.data() + at : r.data() + at;
      EXPECT_EQ(p.Process(inL, inR, ol.data() + at, orr.data() + at, kBlock, &changes), kResultOk);
    }
    return ol;
  };
  const std::vector<float> wet = render(false, false);
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "separate buffers");
    const std::vector<float> got = render(true, inPlace);
    // Only the left channel is compared: exactly wet before the switch, exactly dry between the
    // two fades, exactly wet again after the second fade.
    for (int i = 0; i < kOn; ++i)
      ASSERT_EQ(got[static_cast<std::size_t>(i)], wet[static_cast<std::size_t>(i)]) << i;
    for (int i = kOn + kFade; i < kOff; ++i)
      ASSERT_EQ(got[static_cast<std::size_t>(i)], l[static_cast<std::size_t>(i)]) << i;
    for (int i = kOff + kFade; i < kFrames; ++i)
      ASSERT_EQ(got[static_cast<std::size_t>(i)], wet[static_cast<std::size_t>(i)]) << i;
    // Over each fade and the sample before it, the largest step in the output is compared with the
    // largest step of the wet or dry signal, plus the widest wet–dry gap spread over the fade: a
    // gap of 0.8 allows 0.8 / 256 ≈ 0.0031 more per sample, with 1% and 1e-6 left for rounding.
    float worstStep = 0.0f, worstOwn = 0.0f, widest = 0.0f;
    for (int start : {kOn, kOff})
      for (int i = start; i < start + kFade + 1; ++i) {
        const auto at = static_cast<std::size_t>(i);
        worstStep = std::max(worstStep, std::abs(got[at] - got[at - 1]));
        worstOwn = std::max({worstOwn, std::abs(wet[at] - wet[at - 1]), std::abs(l[at] - l[at - 1])});
        widest = std::max(widest, std::abs(wet[at] - l[at]));
      }
    EXPECT_LE(worstStep, worstOwn + widest / kFade * 1.01f + 1e-6f);
  }
}

// Each parameterised test runs once for each bundle.
INSTANTIATE_TEST_SUITE_P(Bundles, Vst3Plugin, testing::Values("Twirlix", "Quorlin"));

} // namespace

} // namespace nimbrel::test
