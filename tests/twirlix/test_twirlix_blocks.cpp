// Twirlix.so loaded through its entry and driven with blocks of every awkward
// size a host uses (1, 2, 3, 64, 255, 4096 and the maximum it announced), with
// parameter changes between blocks, in place and into separate buffers: the
// output must equal the plain frame-by-frame reference bit for bit in every
// process type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/FpuGuard.h"
#include "host/HostLibrary.h"
#include "tests/support/Signals.h"
#include "tests/twirlix/SpinReference.h"
#include "vst2/VstAbi.h"

namespace nimbrel::test {

namespace {

using spintest::TSpinReference;

const std::string kPath = std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so";
constexpr int kHostMaximum = 8192;

struct TChange {
  enum TKind { kNone, kSpeed, kTbw, kCount, kType } kind;
  float value;
};

// One block of the schedule and the change made before it.
struct TStep {
  int frames;
  TChange change;
};

const TStep kSchedule[] = {
    {1, {TChange::kNone, 0}},
    {2, {TChange::kNone, 0}},
    {3, {TChange::kNone, 0}},
    {64, {TChange::kSpeed, 12.5f}},
    {255, {TChange::kTbw, 0.02f}},
    {4096, {TChange::kCount, 0}},
    {kHostMaximum, {TChange::kType, 0}},
    {3, {TChange::kSpeed, 4.0f}},
    {255, {TChange::kNone, 0}},
};

// Drives the plug-in and the reference through the schedule; `countAfter` and
// `typeAfter` are the values the count and type changes set.
void RunSchedule(int type, int count, int countAfter, int typeAfter, bool inPlace) {
  const std::string what = "type " + std::to_string(type) + "->" + std::to_string(typeAfter) + ", count " +
                           std::to_string(count) + "->" + std::to_string(countAfter) +
                           (inPlace ? ", in place" : ", separate buffers");
  auto plugin = host::TPlugin::Load(kPath);
  plugin->SetBlockSize(kHostMaximum);
  plugin->Resume();
  ASSERT_TRUE(plugin->SetParameterFromText(1, std::to_string(type)));
  ASSERT_TRUE(plugin->SetParameterFromText(0, std::to_string(count)));
  ASSERT_TRUE(plugin->SetParameterFromText(2, "9"));
  TSpinReference ref(count, type, 9.0f);
  float tbw = 0.01f;
  int currentCount = count;

  int total = 0;
  for (const TStep &s : kSchedule)
    total += s.frames;
  std::vector<float> inL = Noise(total, static_cast<std::uint32_t>(type * 100 + count), 1.5f);
  std::vector<float> inR = Noise(total, static_cast<std::uint32_t>(type * 100 + count + 7), 1.5f);
  inL[5] = 1.0f;
  inR[6] = -40.0f;
  std::vector<float> outL(total), outR(total), refL(total), refR(total);

  vst2::AEffect *e = plugin->RawEffect();
  int at = 0;
  for (const TStep &s : kSchedule) {
    switch (s.change.kind) {
    case TChange::kNone:
      break;
    case TChange::kSpeed:
      ASSERT_TRUE(plugin->SetParameterFromText(2, std::to_string(s.change.value)));
      ref.Speed(std::stof(std::to_string(s.change.value)), 44100.0f);
      break;
    case TChange::kTbw:
      tbw = s.change.value;
      ASSERT_TRUE(plugin->SetParameterFromText(3, std::to_string(tbw)));
      ref.Design(currentCount, std::stof(std::to_string(tbw)));
      break;
    case TChange::kCount:
      currentCount = countAfter;
      ASSERT_TRUE(plugin->SetParameterFromText(0, std::to_string(currentCount)));
      ref.Design(currentCount, std::stof(std::to_string(tbw)));
      break;
    case TChange::kType:
      ASSERT_TRUE(plugin->SetParameterFromText(1, std::to_string(typeAfter)));
      ref.type = typeAfter;
      break;
    }
    if (inPlace) {
      std::memcpy(outL.data() + at, inL.data() + at, sizeof(float) * static_cast<std::size_t>(s.frames));
      std::memcpy(outR.data() + at, inR.data() + at, sizeof(float) * static_cast<std::size_t>(s.frames));
      float *io[2] = {outL.data() + at, outR.data() + at};
      e->processReplacing(e, io, io, s.frames);
    } else {
      float *in[2] = {inL.data() + at, inR.data() + at};
      float *out[2] = {outL.data() + at, outR.data() + at};
      e->processReplacing(e, in, out, s.frames);
    }
    {
      nimbrel::TAudioFpuGuard fpu;
      ref.Run(inL.data() + at, inR.data() + at, refL.data() + at, refR.data() + at, s.frames);
    }
    for (int i = at; i < at + s.frames; ++i) {
      ASSERT_EQ(std::memcmp(&outL[i], &refL[i], sizeof(float)), 0)
          << what << ", frame " << i << " (block of " << s.frames << ")";
      ASSERT_EQ(std::memcmp(&outR[i], &refR[i], sizeof(float)), 0)
          << what << ", frame " << i << " (block of " << s.frames << ")";
    }
    at += s.frames;
  }
}

TEST(TwirlixBlocks, EveryTypeMatchesTheReferenceInBlocksOfEverySize) {
  // Each type at one, three (odd: the outputs swap chains), eight and 32
  // coefficients, then a count change and a change to a neighbouring type (so
  // that every type also starts from another type's state).
  const int counts[][2] = {{1, 8}, {3, 32}, {8, 12}, {32, 7}};
  for (int type = 1; type <= 10; ++type)
    for (const auto &c : counts)
      for (bool inPlace : {false, true}) {
        RunSchedule(type, c[0], c[1], type % 10 + 1, inPlace);
        if (HasFatalFailure())
          return;
      }
}

// Silence and signals near the bottom of the float range: the splitters' tiny
// offset values meet the LFO factors there, where products fall below the
// smallest normal float.
TEST(TwirlixBlocks, SilenceAndTinySignalsMatchTheReference) {
  for (int type = 1; type <= 10; ++type)
    for (float amplitude : {0.0f, 1e-30f, 1e-36f}) {
      auto plugin = host::TPlugin::Load(kPath);
      ASSERT_TRUE(plugin->SetParameterFromText(1, std::to_string(type)));
      ASSERT_TRUE(plugin->SetParameterFromText(2, "13"));
      TSpinReference ref(8, type, 13.0f);
      const int frames = 4096;
      std::vector<float> inL = Noise(frames, 3, amplitude), inR = Noise(frames, 4, amplitude);
      std::vector<float> outL(frames), outR(frames), refL(frames), refR(frames);
      vst2::AEffect *e = plugin->RawEffect();
      for (int at = 0; at < frames; at += 512) {
        float *in[2] = {inL.data() + at, inR.data() + at};
        float *out[2] = {outL.data() + at, outR.data() + at};
        e->processReplacing(e, in, out, 512);
      }
      {
        nimbrel::TAudioFpuGuard fpu;
        ref.Run(inL.data(), inR.data(), refL.data(), refR.data(), frames);
      }
      int differ = 0, first = -1;
      for (int i = 0; i < frames; ++i)
        if (std::memcmp(&outL[i], &refL[i], 4) != 0 || std::memcmp(&outR[i], &refR[i], 4) != 0) {
          if (first < 0)
            first = i;
          ++differ;
        }
      EXPECT_EQ(differ, 0) << "type " << type << ", amplitude " << amplitude << ": first at frame " << first;
    }
}
} // namespace

} // namespace nimbrel::test
