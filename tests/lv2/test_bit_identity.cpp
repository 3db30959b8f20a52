// The LV2 editions sound exactly as the VST 2 plug-ins: the same parameter
// values and input give the same samples, bit for bit, through our small lilv
// host and through the host library driving the .so files (every process
// type, several coefficient counts, the six programs as presets, odd block
// sizes and blocks larger than the adapter's chunk).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/HostLibrary.h"
#include "tests/lv2/LilvHost.h"
#include "tests/support/Signals.h"

namespace nimbrel::test {

namespace {

using lv2test::TInstance;
using lv2test::TWorld;


std::string Text(float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

std::unique_ptr<host::TPlugin> LoadVst(const char *name, float rate) {
  auto plugin = host::TPlugin::Load(std::string(NIMBREL_PLUGIN_DIR) + "/" + name + ".so");
  plugin->Open();
  plugin->SetSampleRate(rate);
  return plugin;
}

TStereoSignal RenderVst(host::TPlugin &plugin, const TStereoSignal &in, int block) {
  plugin.SetBlockSize(block);
  plugin.Resume();
  TStereoSignal out{std::vector<float>(in.left.size()), std::vector<float>(in.right.size())};
  host::TChannelBuffers i(2, block), o(2, block);
  for (std::size_t at = 0; at < in.left.size(); at += static_cast<std::size_t>(block)) {
    const std::size_t n = std::min(static_cast<std::size_t>(block), in.left.size() - at);
    std::memcpy(i.Channel(0), in.left.data() + at, n * sizeof(float));
    std::memcpy(i.Channel(1), in.right.data() + at, n * sizeof(float));
    plugin.ProcessReplacing(i, o, static_cast<int>(n));
    std::memcpy(out.left.data() + at, o.Channel(0), n * sizeof(float));
    std::memcpy(out.right.data() + at, o.Channel(1), n * sizeof(float));
  }
  return out;
}

TStereoSignal RenderLv2(TInstance &instance, const TStereoSignal &in, int block) {
  TStereoSignal out;
  instance.Render(in.left, in.right, block, out.left, out.right);
  return out;
}

struct TSpinValues {
  float coefficients, processType, lfoSpeed, tbw;
};

// The spin plug-in with these values, through both formats, in blocks of
// `vstBlock` (VST 2) and `lv2Block` (LV2) frames.
// `maxBlock` is the maximum block length the LV2 host announces (0: none).
void ExpectSameSpin(TWorld &world, const TSpinValues &v, float rate, int vstBlock, int lv2Block, int frames = 22050,
                    int maxBlock = 4096) {
  SCOPED_TRACE("coefficients " + Text(v.coefficients) + ", type " + Text(v.processType) + ", LFO " +
               Text(v.lfoSpeed) + ", TBW " + Text(v.tbw) + ", rate " + Text(rate) + ", blocks " +
               std::to_string(vstBlock) + "/" + std::to_string(lv2Block));
  const TStereoSignal in = MixedStereoSignal(frames);
  auto vst = LoadVst("Twirlix", rate);
  const float values[] = {v.coefficients, v.processType, v.lfoSpeed, v.tbw};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(vst->SetParameterFromText(i, Text(values[i])));
  const TStereoSignal expected = RenderVst(*vst, in, vstBlock);

  TInstance lv2(world, lv2test::kTwirlixUri, rate, 16384, maxBlock);
  lv2.Control("coefficients") = v.coefficients;
  lv2.Control("process_type") = v.processType;
  lv2.Control("lfo_speed") = v.lfoSpeed;
  lv2.Control("tbw") = v.tbw;
  lv2.Activate();
  const TStereoSignal got = RenderLv2(lv2, in, lv2Block);
  EXPECT_FALSE(LeftSilent(expected));
  EXPECT_TRUE(SameBits(got, expected));
}

class Lv2BitIdentity : public testing::Test {
protected:
  TWorld world_;
};

TEST_F(Lv2BitIdentity, EveryProcessTypeAtSeveralCounts) {
  for (int type = 1; type <= 10; ++type)
    for (int count : {1, 4, 7, 8, 24, 32})
      ExpectSameSpin(world_, {static_cast<float>(count), static_cast<float>(type), 1.3f, 0.01f}, 44100.0f, 512, 512);
}

// Values that no 0..1 host value reaches (LFO Speed between 6.5 and 8 skips
// floats), values the handlers round, and another rate.
TEST_F(Lv2BitIdentity, AwkwardValuesAndRates) {
  ExpectSameSpin(world_, {12.0f, 9.0f, std::nextafter(7.0f, 8.0f), 0.2f}, 48000.0f, 512, 512);
  ExpectSameSpin(world_, {16.5f, 2.5f, 12.999f, 0.49999991f}, 44100.0f, 512, 512);
  ExpectSameSpin(world_, {5.0f, 10.0f, 0.0f, 1.0e-7f}, 96000.0f, 512, 512);
}

// The module takes its settings up at the start of each block and works
// sample by sample within it: any partition of the same stream gives the same
// samples, also a run() longer than the adapter's chunk (cut into chunks).
TEST_F(Lv2BitIdentity, BlockSizesAndChunking) {
  for (int block : {1, 37, 4096})
    ExpectSameSpin(world_, {8.0f, 1.0f, 2.0f, 0.05f}, 44100.0f, 512, block, 24000);
  // Runs beyond the block length announced, or beyond the adapter's own chunk
  // when the host announces none.
  ExpectSameSpin(world_, {8.0f, 1.0f, 2.0f, 0.05f}, 44100.0f, 512, 10000, 24000, 300);
  ExpectSameSpin(world_, {8.0f, 1.0f, 2.0f, 0.05f}, 44100.0f, 512, 10000, 24000, 0);
}

TEST_F(Lv2BitIdentity, TheSixProgramsAsPresets) {
  const TStereoSignal in = MixedStereoSignal(22050);
  const LilvPlugin *plugin = world_.Plugin(lv2test::kTwirlixUri);
  const auto presets = world_.Presets(plugin);
  auto probe = LoadVst("Twirlix", 44100.0f);
  ASSERT_EQ(presets.size(), static_cast<std::size_t>(probe->NumPrograms()));
  for (int program = 0; program < probe->NumPrograms(); ++program) {
    const std::string name = probe->ProgramNameIndexed(program).value_or("");
    SCOPED_TRACE(name);
    ASSERT_EQ(presets.count(name), 1u) << "no preset named as the program";
    auto vst = LoadVst("Twirlix", 44100.0f);
    // Program 0 is current after loading: select another first so that its
    // values are applied, as the preset applies them.
    if (program == 0)
      vst->SetProgram(1);
    vst->SetProgram(program);
    const TStereoSignal expected = RenderVst(*vst, in, 512);

    TInstance lv2(world_, lv2test::kTwirlixUri, 44100.0);
    lv2.ApplyPreset(presets.at(name));
    lv2.Activate();
    EXPECT_FALSE(LeftSilent(expected));
    EXPECT_TRUE(SameBits(RenderLv2(lv2, in, 512), expected));
  }
}

TEST_F(Lv2BitIdentity, MeterPassesAudioThroughInBothModes) {
  const TStereoSignal in = MixedStereoSignal(20000);
  for (float mode : {0.0f, 1.0f}) {
    auto vst = LoadVst("Quorlin", 44100.0f);
    ASSERT_TRUE(vst->SetParameterFromText(0, Text(mode)));
    const TStereoSignal expected = RenderVst(*vst, in, 512);
    TInstance lv2(world_, lv2test::kQuorlinUri, 44100.0);
    lv2.Control("mode") = mode;
    lv2.Activate();
    const TStereoSignal got = RenderLv2(lv2, in, 300);
    EXPECT_TRUE(SameBits(got, expected));
    EXPECT_TRUE(SameBits(got, in));
  }
}

} // namespace

} // namespace nimbrel::test
