// Both built plug-ins loaded, through each of their two entry names, by a test
// host that treats the record's `user` field as a known sequencer does: the
// field is the host's, and a callback whose record carries a non-null `user`
// is taken as a call about the host object stored there. Such a host answers
// the version request with 0 whenever `user` is non-null at the time of the
// call (it knows no object there yet), so a plug-in that writes `user` before
// asking the version cannot be loaded by it. Once loaded, the host stores its
// own object in `user`; the plug-in must keep working (it finds its module
// through `object`) and every later callback reaches the host's object.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "vst2/VstAbi.h"

namespace nimbrel::test {

namespace {

const std::string kPluginDir = NIMBREL_PLUGIN_DIR;

// What the host keeps per loaded plug-in; its address goes into `user`.
struct THostObject {
  static constexpr unsigned kMark = 0x484F5354; // "HOST"
  unsigned mark = kMark;
  int calls = 0;
};

// One callback as the host saw it.
struct TCall {
  vst2::VstInt32 opcode;
  void *user;      // the record's `user` at the time of the call
  bool hostObject; // `user` was the host's own object
  vst2::VstIntPtr answer;
};

std::vector<TCall> gCalls;
THostObject *gObject = nullptr; // the object the host stored in `user`, once loaded

vst2::VstIntPtr NIMBREL_VSTCALL UserFieldHost(vst2::AEffect *effect, vst2::VstInt32 opcode, vst2::VstInt32,
                                              vst2::VstIntPtr, void *, float) {
  void *user = effect != nullptr ? effect->user : nullptr;
  const bool ours = user != nullptr && user == gObject && gObject->mark == THostObject::kMark;
  vst2::VstIntPtr answer = 0;
  if (opcode == vst2::audioMasterVersion) {
    answer = user == nullptr ? 2400 : 0;
  } else if (ours) {
    ++gObject->calls;
    answer = opcode == vst2::audioMasterUpdateDisplay ? 1 : 0;
  }
  // A non-null `user` that is not the host's object would be read as one by
  // the real host; here it is only answered 0 and recorded.
  gCalls.push_back({opcode, user, ours, answer});
  return answer;
}

struct TEntryCase {
  const char *file;
  const char *entry;
  vst2::VstInt32 uniqueId;
};

void PrintTo(const TEntryCase &c, std::ostream *os) { *os << c.file << " " << c.entry; }

std::string CaseName(const testing::TestParamInfo<TEntryCase> &info) {
  std::string name = std::string(info.param.file) + "_" + info.param.entry;
  for (char &c : name)
    if (c == '.')
      c = '_';
  return name;
}

class UserFieldHostLoad : public testing::TestWithParam<TEntryCase> {
protected:
  void SetUp() override {
    gCalls.clear();
    gObject = nullptr;
    const std::string path = kPluginDir + "/" + GetParam().file;
    library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    void *symbol = ::dlsym(library, GetParam().entry);
    ASSERT_NE(symbol, nullptr) << GetParam().entry;
    std::memcpy(&entry, &symbol, sizeof entry);
  }
  void TearDown() override {
    if (effect != nullptr)
      effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
    gObject = nullptr;
    // The plug-ins keep their private C++ runtime's emergency pool until the
    // process ends; the library stays loaded (as the other suites keep it).
  }

  vst2::VstIntPtr Dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index = 0, vst2::VstIntPtr value = 0,
                           void *ptr = nullptr, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }

  void *library = nullptr;
  vst2::TEntryProc entry = nullptr;
  vst2::AEffect *effect = nullptr;
};

INSTANTIATE_TEST_SUITE_P(BothPlugins, UserFieldHostLoad,
                         testing::Values(TEntryCase{"Twirlix.so", "VSTPluginMain", vst2::FourCC('T', 'w', 'r', 'X')},
                                         TEntryCase{"Twirlix.so", "main", vst2::FourCC('T', 'w', 'r', 'X')},
                                         TEntryCase{"Quorlin.so", "VSTPluginMain", vst2::FourCC('G', 'v', 'r', 'D')},
                                         TEntryCase{"Quorlin.so", "main", vst2::FourCC('G', 'v', 'r', 'D')}),
                         CaseName);

TEST_P(UserFieldHostLoad, EntryLeavesUserToTheHostAndThePlugInWorksOnceTheHostFillsIt) {
  effect = entry(&UserFieldHost);
  ASSERT_NE(effect, nullptr) << "the entry refused a host that answers the version only while `user` is null";
  EXPECT_EQ(effect->magic, vst2::kEffectMagic);
  EXPECT_EQ(effect->uniqueID, GetParam().uniqueId);
  EXPECT_EQ(effect->user, nullptr) << "the entry wrote the host's `user` field";
  for (const TCall &c : gCalls) {
    EXPECT_EQ(c.user, nullptr) << "callback " << c.opcode << " during the entry saw a non-null `user`";
    if (c.opcode == vst2::audioMasterVersion) {
      EXPECT_EQ(c.answer, 2400);
    }
  }

  // The host keeps its own object in `user`, as such a host does right after loading.
  THostObject object;
  gObject = &object;
  effect->user = &object;
  gCalls.clear();

  // The usual start of a session, a program change, a parameter change, audio.
  EXPECT_EQ(Dispatch(vst2::effOpen), 0);
  EXPECT_EQ(Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f), 1);
  EXPECT_EQ(Dispatch(vst2::effSetBlockSize, 0, 64), 1);
  Dispatch(vst2::effMainsChanged, 0, 1);
  char name[vst2::kVstMaxEffectNameLen + 1] = {};
  EXPECT_EQ(Dispatch(vst2::effGetEffectName, 0, 0, name), 1);
  EXPECT_STREQ(name, std::string(GetParam().file).substr(0, std::strlen(GetParam().file) - 3).c_str());
  if (effect->numPrograms > 1) {
    Dispatch(vst2::effSetProgram, 0, 1);
    EXPECT_EQ(Dispatch(vst2::effGetProgram), 1);
  }
  effect->setParameter(effect, 0, 1.0f);
  EXPECT_EQ(effect->getParameter(effect, 0), 1.0f);

  std::vector<float> inL(64, 0.25f), inR(64, -0.25f), outL(64, NAN), outR(64, NAN);
  float *in[2] = {inL.data(), inR.data()};
  float *out[2] = {outL.data(), outR.data()};
  effect->processReplacing(effect, in, out, 64);
  for (int i = 0; i < 64; ++i)
    ASSERT_TRUE(std::isfinite(outL[static_cast<std::size_t>(i)]) && std::isfinite(outR[static_cast<std::size_t>(i)]))
        << i;

  // The record still holds the host's object, and every callback reached it.
  EXPECT_EQ(effect->user, &object);
  ASSERT_FALSE(gCalls.empty()) << "the session should have made the plug-in call its host";
  for (const TCall &c : gCalls)
    EXPECT_TRUE(c.hostObject) << "callback " << c.opcode << " came with `user` " << c.user;
  EXPECT_EQ(object.calls, static_cast<int>(gCalls.size()));
}

} // namespace

} // namespace nimbrel::test
