// TTwirlixModule in-process, driven through its effect record's entries as a
// host would, with a stand-in editor that records what the module shows. What
// the handlers leave in the engine (splitter designs, process type, LFO step
// and rotator) is seen in the audio: every block through the record is
// compared bit for bit with the reference model (SpinReference.h) set to what
// the module should have accepted, from the same start and the same input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FpuGuard.h"
#include "tests/support/Signals.h"
#include "tests/twirlix/SpinReference.h"
#include "twirlix/Lfo.h"
#include "twirlix/TwirlixModule.h"
#include "vst2/Vst2Effect.h"

namespace nimbrel::test {

namespace {

using namespace nimbrel::twirlix;

vst2::VstIntPtr NIMBREL_VSTCALL TestHost(vst2::AEffect *, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr,
                                         void *, float) {
  return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

// What the module wrote into the editor, in order.
struct TShown {
  std::string what;
  float a, b;
  bool operator==(const TShown &) const = default;
};
std::vector<TShown> gShown;

// Takes up what the module published, as the real window does right after a
// parameter set made on its thread, and records each value it had not taken.
class TFakeEditor final : public plugin::IEditorWindow {
public:
  explicit TFakeEditor(TTwirlixModule &module) : module_(module), taken_(module.EditorValues()) {}
  int ClientWidth() const override { return 400; }
  int ClientHeight() const override { return 300; }
  bool AttachToParent(void *, bool) override { return true; }
  void RequestRepaint() override {}
  void Idle() override {}
  std::intptr_t HeadlessRequest(std::int32_t, std::intptr_t, void *) override { return 0; }
  void ShowAcceptedChanges() override {
    const TSpinEditorValues::TSnapshot now = module_.EditorValues();
    if (now.typeGeneration != taken_.typeGeneration)
      gShown.push_back({"type", float(now.type), 0});
    if (now.countGeneration != taken_.countGeneration)
      gShown.push_back({"count", float(now.count), 0});
    if (now.speedGeneration != taken_.speedGeneration)
      gShown.push_back({"speed", now.x, now.f});
    taken_ = now;
  }

private:
  TTwirlixModule &module_;
  TSpinEditorValues::TSnapshot taken_;
};

std::unique_ptr<plugin::IEditorWindow> MakeFakeEditor(TTwirlixModule &module) {
  return std::make_unique<TFakeEditor>(module);
}

class TwirlixModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    gShown.clear();
    effect = vst2::CreateEffect<TTwirlixModule>(&TestHost, vst2::TConnectMode::cmRequireHostVersion, &MakeFakeEditor);
    ASSERT_NE(effect, nullptr);
    module = static_cast<TTwirlixModule *>(vst2::ModuleOf(effect));
  }
  void TearDown() override {
    if (effect)
      effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
  }
  vst2::VstIntPtr Dispatch(vst2::VstInt32 op, vst2::VstInt32 index = 0, vst2::VstIntPtr value = 0,
                           void *ptr = nullptr, float opt = 0.0f) {
    return effect->dispatcher(effect, op, index, value, ptr, opt);
  }
  bool SetText(int index, std::string text) {
    return Dispatch(vst2::effString2Parameter, index, 0, text.data()) == 1;
  }
  // One block of noise through the record and through the reference; true
  // when every output sample has the reference's bits. So the audio side has
  // taken up the published settings and shows them.
  bool Block(int frames = 64) {
    const std::vector<float> l = Noise(static_cast<std::size_t>(frames), ++seed, 1.5f);
    const std::vector<float> r = Noise(static_cast<std::size_t>(frames), ++seed, 1.5f);
    std::vector<float> ol(l.size()), orr(r.size()), rl(l.size()), rr(r.size());
    const float *in[2] = {l.data(), r.data()};
    float *out[2] = {ol.data(), orr.data()};
    effect->processReplacing(effect, const_cast<float **>(in), out, frames);
    {
      nimbrel::TAudioFpuGuard fpu;
      ref.Run(l.data(), r.data(), rl.data(), rr.data(), frames);
    }
    return std::memcmp(ol.data(), rl.data(), ol.size() * sizeof(float)) == 0 &&
           std::memcmp(orr.data(), rr.data(), orr.size() * sizeof(float)) == 0;
  }

  vst2::AEffect *effect = nullptr;
  TTwirlixModule *module = nullptr;
  // What creation should leave: 8 coefficients designed for TBW 0.01 (as the
  // single-precision value), "mono" (5), LFO Speed 0.5 at 44100 Hz stepping
  // the rotator from its start components (0, 1).
  spintest::TSpinReference ref{8, 5, 0.5f};
  std::uint32_t seed = 0;
};

TEST_F(TwirlixModuleTest, CreateStepState) {
  for (int frames : {16, 1, 300})
    EXPECT_TRUE(Block(frames)) << frames << " frames";
  // The rotator has turned from (0, 1): the step for 0.35 Hz is not (1, 0).
  EXPECT_LT(ref.lfoSin, 0.0);
  EXPECT_LT(ref.lfoCos, 1.0);
  char text[64] = {};
  Dispatch(vst2::effGetParamDisplay, kParamCoefficients, 0, text);
  EXPECT_STREQ(text, "8");
}

// The host's text reaches the handlers as the very value typed (a half stays
// a half, so that the rounding decides, not a perturbation on the way), and
// the audio side takes up what the handlers accepted at its next block. Which
// values the handlers accept is the control side's table (test_spin_engine.cpp);
// here one rejection per parameter shows that a rejected value does not reach
// the audio side either. Applied in this order; the reference is designed
// again whenever the count or the TBW in force changes.
TEST_F(TwirlixModuleTest, TypedValuesReachTheAudioSide) {
  const struct {
    int index;
    const char *text;
    int count, type;
    float tbw;
  } steps[] = {
      {0, "16.5", 16, 5, 0.01f},  {0, "23.5", 24, 5, 0.01f},
      {0, "17", 24, 5, 0.01f}, // rejected: the splitters keep 24
      {1, "5.5", 24, 6, 0.01f},   {1, "10.5", 24, 10, 0.01f},
      {1, "11", 24, 10, 0.01f},   // rejected
      {0, "20", 24, 10, 0.01f},   // rejected, but stored
      {3, "0.02", 20, 10, 0.02f}, // the TBW change designs the stored 20
      {3, "0.5", 20, 10, 0.02f},  // rejected
  };
  int count = 8;
  float tbw = 0.01f;
  ASSERT_TRUE(Block());
  for (const auto &s : steps) {
    EXPECT_TRUE(SetText(s.index, s.text));
    if (s.count != count || s.tbw != tbw)
      ref.Design(s.count, s.tbw);
    count = s.count;
    tbw = s.tbw;
    ref.type = s.type;
    EXPECT_TRUE(Block()) << s.index << " = " << s.text;
  }
}

TEST_F(TwirlixModuleTest, HostNormalizedValues) {
  ASSERT_TRUE(Block());
  effect->setParameter(effect, kParamProcessType, 0.5f);  // 5.5 -> 6 "mono l"
  effect->setParameter(effect, kParamCoefficients, 0.5f); // 16.5 -> 16
  ref.type = 6;
  ref.Design(16, 0.01f);
  EXPECT_TRUE(Block());
  // Out-of-range and NaN host values: rejected, nothing poisoned. The one
  // value taken is LFO Speed 7 on the host's scale, 91 in units (the speed has
  // no range test); the NaN after it is refused.
  for (float v : {-3.0f, 7.0f, std::nanf("")})
    for (int p = 0; p < 4; ++p)
      effect->setParameter(effect, p, v);
  ref.Speed(91.0f, 44100.0f);
  EXPECT_TRUE(Block());
  EXPECT_TRUE(Block(500));
}

TEST_F(TwirlixModuleTest, SampleRateChangeKeepsTheFrequency) {
  ASSERT_TRUE(Block());
  SetText(kParamLfoSpeed, "13");
  Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
  ref.Speed(13.0f, 48000.0f);
  EXPECT_TRUE(Block());
  // A rate of 0 or NaN keeps the step rather than poisoning it.
  for (float rate : {0.0f, std::nanf(""), -44100.0f}) {
    Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
    EXPECT_TRUE(Block()) << rate;
  }
}

TEST_F(TwirlixModuleTest, EditorShowsAcceptedValuesOnlyWhileOpen) {
  SetText(kParamProcessType, "3");
  EXPECT_TRUE(gShown.empty()) << "no editor yet";
  ASSERT_EQ(Dispatch(vst2::effEditOpen), 1);
  gShown.clear();

  SetText(kParamProcessType, "4");
  SetText(kParamProcessType, "11");  // rejected: nothing shown
  SetText(kParamCoefficients, "17"); // rejected
  SetText(kParamCoefficients, "12");
  SetText(kParamLfoSpeed, "13");
  SetText(kParamTbw, "0.03"); // no control shows the TBW
  const float f1 = LfoFrequency(1.7f);
  Dispatch(vst2::effSetProgram, 0, 5); // "Old Spin"
  const std::vector<TShown> expected = {{"type", 4, 0},  {"count", 12, 0}, {"speed", 13, 13},
                                        {"count", 8, 0}, {"type", 10, 0},  {"speed", 1.7f, f1}};
  EXPECT_EQ(gShown, expected);

  Dispatch(vst2::effEditClose);
  gShown.clear();
  SetText(kParamProcessType, "2");
  SetText(kParamLfoSpeed, "3");
  EXPECT_TRUE(gShown.empty()) << "editor closed";
}

} // namespace

} // namespace nimbrel::test
