// The VST 3 editions sound exactly as the VST 2 plug-ins: the same parameter
// values and input give the same samples, bit for bit, through our VST 3 test
// host and through the host library driving the .so files (every process
// type, several coefficient counts, values no 0..1 float reaches, other
// rates, odd block sizes and blocks beyond the size announced), parameter
// changes and program changes at offsets inside a block against the VST 2
// plug-in fed the same pieces with its set-parameter call between them, and
// the six programs through the program-change parameter. The Windows builds
// run it under wine against their DLLs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/HostLibrary.h"
#include "tests/support/Signals.h"
#include "tests/vst3/Vst3Host.h"

namespace nimbrel::test {

namespace {

using namespace vst3host;


std::string Text(float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// A change at `frame` of the stream: parameter `index` (of the module) to
// `units`, or (index -1) program `program`.
struct TChange {
  int frame;
  int index;
  float units;
  int program = 0;
};

std::unique_ptr<host::TPlugin> LoadVst(const char *name, float rate) {
  auto plugin = host::TPlugin::Load(std::string(NIMBREL_PLUGIN_DIR) + "/" + name + NIMBREL_PLUGIN_SUFFIX);
  plugin->Open();
  plugin->SetSampleRate(rate);
  return plugin;
}

// The VST 2 plug-in in blocks of `block`, each cut where a change falls, the
// change made between the pieces.
TStereoSignal RenderVst(host::TPlugin &plugin, const TStereoSignal &in, int block,
                        const std::vector<TChange> &changes) {
  plugin.SetBlockSize(block);
  plugin.Resume();
  TStereoSignal out{std::vector<float>(in.left.size()), std::vector<float>(in.right.size())};
  host::TChannelBuffers i(2, block), o(2, block);
  std::size_t next = 0;
  const int total = static_cast<int>(in.left.size());
  for (int at = 0; at < total;) {
    const int blockEnd = std::min(total, (at / block + 1) * block);
    while (next < changes.size() && changes[next].frame <= at) {
      const TChange &c = changes[next++];
      if (c.index >= 0)
        EXPECT_TRUE(plugin.SetParameterFromText(c.index, Text(c.units)));
      else
        plugin.SetProgram(c.program);
    }
    const int end = next < changes.size() ? std::min(blockEnd, changes[next].frame) : blockEnd;
    const int n = end - at;
    std::memcpy(i.Channel(0), in.left.data() + at, static_cast<std::size_t>(n) * sizeof(float));
    std::memcpy(i.Channel(1), in.right.data() + at, static_cast<std::size_t>(n) * sizeof(float));
    plugin.ProcessReplacing(i, o, n);
    std::memcpy(out.left.data() + at, o.Channel(0), static_cast<std::size_t>(n) * sizeof(float));
    std::memcpy(out.right.data() + at, o.Channel(1), static_cast<std::size_t>(n) * sizeof(float));
    at = end;
  }
  return out;
}

// The VST 3 plug-in in blocks of `block` (the host announced `maxBlock`),
// each change a point in its block's queue.
TStereoSignal RenderVst3(TInstance &plugin, const TStereoSignal &in, int block, const std::vector<TChange> &changes) {
  TStereoSignal out{std::vector<float>(in.left.size()), std::vector<float>(in.right.size())};
  const int total = static_cast<int>(in.left.size());
  std::size_t next = 0;
  for (int at = 0; at < total; at += block) {
    const int n = std::min(block, total - at);
    TParameterChanges queues;
    while (next < changes.size() && changes[next].frame < at + n) {
      const TChange &c = changes[next++];
      const int offset = std::max(0, c.frame - at);
      if (c.index >= 0) {
        const ParamID id = plugin.IdAt(c.index);
        queues.Add(id, offset, plugin.Controller()->plainParamToNormalized(id, c.units));
      } else {
        const int32 position = plugin.IndexOf(1000);
        const ParameterInfo info = plugin.Info(position);
        queues.Add(info.id, offset, static_cast<double>(c.program) / info.stepCount);
      }
    }
    EXPECT_EQ(plugin.Process(in.left.data() + at, in.right.data() + at, out.left.data() + at, out.right.data() + at,
                             n, &queues),
              kResultOk);
  }
  return out;
}

struct TSpinValues {
  float coefficients, processType, lfoSpeed, tbw;
};

class Vst3BitIdentity : public testing::Test {
protected:
  TModule twirlix_{BundlePath("Twirlix")};
  TModule quorlin_{BundlePath("Quorlin")};

  // The spin plug-in with these values set before the first block, through
  // both editions, plus `changes` during the stream.
  void ExpectSameSpin(const TSpinValues &v, float rate, int vstBlock, int vst3Block, int maxBlock, int frames = 22050,
                      std::vector<TChange> changes = {}) {
    SCOPED_TRACE("coefficients " + Text(v.coefficients) + ", type " + Text(v.processType) + ", LFO " +
                 Text(v.lfoSpeed) + ", TBW " + Text(v.tbw) + ", rate " + Text(rate) + ", blocks " +
                 std::to_string(vstBlock) + "/" + std::to_string(vst3Block) + " of " + std::to_string(maxBlock));
    const TStereoSignal in = MixedStereoSignal(frames);
    const float values[] = {v.coefficients, v.processType, v.lfoSpeed, v.tbw};
    std::vector<TChange> all;
    for (int i = 0; i < 4; ++i)
      all.push_back({0, i, values[i]});
    all.insert(all.end(), changes.begin(), changes.end());

    auto vst = LoadVst("Twirlix", rate);
    const TStereoSignal expected = RenderVst(*vst, in, vstBlock, all);
    TInstance vst3(twirlix_);
    vst3.Start(rate, maxBlock);
    const TStereoSignal got = RenderVst3(vst3, in, vst3Block, all);
    EXPECT_FALSE(LeftSilent(expected));
    EXPECT_TRUE(SameBits(got, expected));
  }
};

TEST_F(Vst3BitIdentity, EveryProcessTypeAtSeveralCounts) {
  for (int type = 1; type <= 10; ++type)
    for (int count : {1, 4, 7, 8, 24, 32})
      ExpectSameSpin({static_cast<float>(count), static_cast<float>(type), 1.3f, 0.01f}, 44100.0f, 512, 512, 512);
}

// Values that no 0..1 float reaches (LFO Speed between 6.5 and 8 skips
// floats; VST 3's double-precision scale reaches them), values the handlers
// round, and other rates.
TEST_F(Vst3BitIdentity, AwkwardValuesAndRates) {
  ExpectSameSpin({12.0f, 9.0f, std::nextafter(7.0f, 8.0f), 0.2f}, 48000.0f, 512, 512, 512);
  ExpectSameSpin({16.5f, 2.5f, 12.999f, 0.49999991f}, 44100.0f, 512, 512, 512);
  ExpectSameSpin({5.0f, 10.0f, 0.0f, 1.0e-7f}, 96000.0f, 512, 512, 512);
}

// Any partition of the stream gives the same samples, blocks beyond the size
// the host announced included (the adapter runs them in pieces).
TEST_F(Vst3BitIdentity, BlockSizesAndLongBlocks) {
  for (int block : {1, 37, 4096})
    ExpectSameSpin({8.0f, 1.0f, 2.0f, 0.05f}, 44100.0f, 512, block, 4096, 24000);
  ExpectSameSpin({8.0f, 1.0f, 2.0f, 0.05f}, 44100.0f, 512, 20000, 300, 24000);
}

// Changes inside blocks: the VST 2 plug-in fed the same pieces, the change
// made between them, gives the same samples. Several parameters in one
// block, two points of one parameter in one block, a change at offset 0 and
// at the block's last frame, and a program change inside a block.
TEST_F(Vst3BitIdentity, ChangesAtOffsetsInsideBlocks) {
  const std::vector<TChange> changes = {
      {100, 2, 5.5f},   {100, 3, 0.1f},   {1000, 1, 7.0f},
      {1021, 2, 12.0f}, {1023, 2, 0.25f}, {1024, 1, 3.0f},
      {1535, 0, 4.0f},  {3000, -1, 0, 3}, {3333, 2, std::nextafter(7.0f, 8.0f)},
      {5000, -1, 0, 5}, {5001, 3, 0.3f},  {9000, 1, 10.0f},
  };
  for (int block : {512, 1024, 333})
    ExpectSameSpin({8.0f, 1.0f, 2.0f, 0.05f}, 44100.0f, block, block, 1024, 12000, changes);
}

TEST_F(Vst3BitIdentity, TheSixProgramsThroughTheProgramChange) {
  const TStereoSignal in = MixedStereoSignal(22050);
  auto probe = LoadVst("Twirlix", 44100.0f);
  TInstance names(twirlix_);
  ProgramListInfo list{};
  ASSERT_EQ(names.Units()->getProgramListInfo(0, list), kResultOk);
  ASSERT_EQ(list.programCount, probe->NumPrograms());
  for (int program = 0; program < probe->NumPrograms(); ++program) {
    String128 name{};
    ASSERT_EQ(names.Units()->getProgramName(list.id, program, name), kResultOk);
    EXPECT_EQ(Narrow(name), probe->ProgramNameIndexed(program).value_or(""));
    SCOPED_TRACE(Narrow(name));
    // Program 0 is current after loading: another first, so that its values
    // are applied as a selection.
    const std::vector<TChange> select = {{0, -1, 0, program == 0 ? 1 : 0}, {0, -1, 0, program}};
    auto vst = LoadVst("Twirlix", 44100.0f);
    const TStereoSignal expected = RenderVst(*vst, in, 512, select);
    TInstance vst3(twirlix_);
    vst3.Start(44100.0, 512);
    EXPECT_FALSE(LeftSilent(expected));
    EXPECT_TRUE(SameBits(RenderVst3(vst3, in, 512, select), expected));
  }
}

TEST_F(Vst3BitIdentity, MeterPassesAudioThroughInBothModes) {
  const TStereoSignal in = MixedStereoSignal(20000);
  for (float mode : {0.0f, 1.0f}) {
    const std::vector<TChange> set = {{0, 0, mode}, {7000, 0, 1.0f - mode}};
    auto vst = LoadVst("Quorlin", 44100.0f);
    const TStereoSignal expected = RenderVst(*vst, in, 512, set);
    TInstance vst3(quorlin_);
    vst3.Start(44100.0, 512);
    const TStereoSignal got = RenderVst3(vst3, in, 300, set);
    EXPECT_TRUE(SameBits(got, expected));
    EXPECT_TRUE(SameBits(got, in));
  }
}

} // namespace

} // namespace nimbrel::test
