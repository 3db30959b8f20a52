// Non-finite and tiny input, and the host thread's floating-point state.
//
// A NaN, an infinity or a run of subnormals in the input must not leave the
// spin plug-in producing NaN, infinity or subnormal output once the input is
// finite again, and every audio call of either plug-in must hand the host back
// its MXCSR and x87 control word as they were. (The meter passes every sample
// through bit for bit, non-finite ones included: tests/quorlin/test_plugin.cpp;
// its levels never take a non-finite sample: tests/quorlin/test_measuring.cpp.)
#include <xmmintrin.h>

#include <cfloat>
#include <limits>

#include "core/FpuGuard.h"
#include "tests/torture/TortureFixture.h"

namespace nimbrel::test {

namespace torture {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kSubnormal = 1e-40f;

// What a splitter makes of a non-finite sample: 0. The saturators of "old one"
// take an infinity to its limit first, as they take the largest float.
float AsZero(float) { return 0.0f; }
float AsSaturated(float x) { return std::isinf(x) ? std::copysign(FLT_MAX, x) : 0.0f; }

// Noise with non-finite frames scattered over [from, to), and the same signal
// with their equivalents (`substitute`) there. A bad frame has a sample that a
// splitter cannot take (a NaN or an infinity) in both channels, so that each
// routine's splitter inputs (also sums and differences of the two channels)
// are non-finite exactly where the zero-filled copy has zeros.
void Poison(TStereo &bad, TStereo &zeroed, int from, int to, float (*substitute)(float) = AsZero) {
  const std::vector<TAwkwardSample> nonFinite = NonFiniteSamples();
  const auto kinds = static_cast<std::uint32_t>(nonFinite.size());
  TNoise pick(99);
  for (int i = from; i < to; ++i) {
    if (pick.Below(3) != 0 && i != from)
      continue;
    const auto at = static_cast<std::size_t>(i);
    const TAwkwardSample &left = nonFinite[pick.Below(kinds)], &right = nonFinite[pick.Below(kinds)];
    left.Store(&bad.left[at]);
    right.Store(&bad.right[at]);
    zeroed.left[at] = substitute(left.Value());
    zeroed.right[at] = substitute(right.Value());
  }
}

std::vector<float> Tail(const std::vector<float> &v, int from) {
  return std::vector<float>(v.begin() + from, v.end());
}

// The spin plug-in in the test's process type with its LFO running.
class SpinNonFinite : public testing::TestWithParam<int> {
protected:
  static std::unique_ptr<host::TPlugin> Spinning(float lfoSpeed = 0.6f) {
    auto p = Load(TKind::kTwirlix);
    p->SetParameter(kProcessType, ProcessTypeValue(GetParam()));
    p->SetParameter(kLfoSpeed, lfoSpeed);
    return p;
  }
};
INSTANTIATE_TEST_SUITE_P(Torture, SpinNonFinite, testing::Range(1, 11),
                         [](const testing::TestParamInfo<int> &info) { return "Type" + std::to_string(info.param); });

// The splitters take a non-finite sample as 0 (and "old one" saturates an
// infinity to 1 before): after the bad frames the output is exactly that of the
// same signal with those equivalents in their place, clean, and it stays so;
// the LFO runs throughout.
TEST_P(SpinNonFinite, NonFiniteSamplesLeaveNoTrace) {
  auto tortured = Spinning(), reference = Spinning();
  TStereo bad = Noise(8192, 31), zeroed = bad;
  Poison(bad, zeroed, 1000, 1600, GetParam() == 10 ? AsSaturated : AsZero);
  // A whole block of nothing but NaN as well.
  for (int i = 2048; i < 2560; ++i) {
    bad.left[static_cast<std::size_t>(i)] = bad.right[static_cast<std::size_t>(i)] = kNaN;
    zeroed.left[static_cast<std::size_t>(i)] = zeroed.right[static_cast<std::size_t>(i)] = 0.0f;
  }
  const TStereo a = Render(tortured->RawEffect(), bad, 512);
  const TStereo b = Render(reference->RawEffect(), zeroed, 512);
  EXPECT_TRUE(SameBits(Tail(a.left, 2560), Tail(b.left, 2560)));
  EXPECT_TRUE(SameBits(Tail(a.right, 2560), Tail(b.right, 2560)));
  EXPECT_TRUE(AllClean(Tail(a.left, 2560)) && AllClean(Tail(a.right, 2560)));
  // Between the bad frames the output is clean too, where both inputs are finite.
  for (int i = 1000; i < 1600; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (std::isfinite(bad.left[k]) && std::isfinite(bad.right[k])) {
      ASSERT_TRUE(std::isfinite(a.left[k]) && std::isfinite(a.right[k])) << "frame " << i;
    }
  }
  // A non-finite sample in one channel while the other is finite has no exact
  // equivalent (the routines mix the channels), but nothing of it is left
  // once the input is finite again.
  TStereo oneSided = Noise(4096, 37);
  oneSided.left[10] = kNaN;
  oneSided.right[11] = kInf;
  oneSided.left[12] = -kInf;
  oneSided.right[700] = -kNaN;
  const TStereo after = Render(tortured->RawEffect(), oneSided, 512);
  EXPECT_TRUE(AllClean(Tail(after.left, 1024)) && AllClean(Tail(after.right, 1024)));
}

// Samples at the very top of the float range drive the splitters' states far
// beyond anything a float holds; the output may overflow while they ring out,
// but it must come back clean and stay clean.
TEST_P(SpinNonFinite, OverRangeBurstRingsOut) {
  auto p = Spinning();
  TStereo in = Noise(3 * 44100, 32);
  for (int i = 1000; i < 1100; ++i) {
    in.left[static_cast<std::size_t>(i)] = (i % 2 ? 1 : -1) * FLT_MAX;
    in.right[static_cast<std::size_t>(i)] = (i % 3 ? -1 : 1) * FLT_MAX;
  }
  const TStereo out = Render(p->RawEffect(), in, 1024);
  EXPECT_TRUE(AllClean(Tail(out.left, 44100)) && AllClean(Tail(out.right, 44100)));
}

// Subnormal runs in the input: the output is never subnormal (nor NaN or
// infinite), during the run and after it.
TEST_P(SpinNonFinite, SubnormalRunsGiveNoSubnormalOutput) {
  auto p = Spinning();
  TStereo in = Noise(16384, 33);
  for (int i = 2000; i < 12000; ++i) {
    const float tiny = (i % 7 == 0 ? -1.0f : 1.0f) * kSubnormal * static_cast<float>(1 + i % 5);
    in.left[static_cast<std::size_t>(i)] = tiny;
    in.right[static_cast<std::size_t>(i)] = i % 2 ? 0.0f : tiny;
  }
  const TStereo out = Render(p->RawEffect(), in, 512);
  EXPECT_TRUE(AllClean(out));
}

// The most extreme designs a host can ask for (TBW at either end of its range,
// 1 and 32 coefficients: coefficients nearest 1 ring longest) stay stable: two
// seconds of full-scale noise give clean output in every process type.
TEST_P(SpinNonFinite, ExtremeDesignsStayFinite) {
  for (float tbw : {0.0f, 1.0f}) {
    for (int count : {1, 32}) {
      SCOPED_TRACE("TBW " + std::to_string(tbw) + ", " + std::to_string(count) + " coefficients");
      auto p = Spinning(1.0f);
      p->SetParameter(kCoefficients, CoefficientsValue(count));
      p->SetParameter(kTbw, tbw);
      const TStereo out = Render(p->RawEffect(), Noise(2 * 44100, 36, 1.0f), 4096);
      EXPECT_TRUE(AllClean(out));
    }
  }
}

// --- The host's floating-point state ------------------------------------------------------

// The control settings only: MXCSR's six sticky exception flags are status
// that any arithmetic sets, the host's own included.
constexpr unsigned kMxcsrFlags = 0x3Fu;
struct TFpuState {
  unsigned mxcsr;
  std::uint16_t x87;
  bool operator==(const TFpuState &) const = default;
};
TFpuState Read() { return {_mm_getcsr() & ~kMxcsrFlags, nimbrel::ReadX87ControlWord()}; }
void Write(TFpuState s) {
  _mm_setcsr(s.mxcsr);
  nimbrel::WriteX87ControlWord(s.x87);
}

class HostFpuState : public testing::TestWithParam<TKind> {};
INSTANTIATE_TEST_SUITE_P(Torture, HostFpuState, testing::ValuesIn(kBothPlugins), KindName);

// Hosts run with 53-bit x87 precision (Windows' default) and without
// flush-to-zero, or with their own flags. After every call the host's state is
// as it was, and the audio is the same whatever state the host had.
TEST_P(HostFpuState, EveryCallHandsTheHostItsStateBack) {
  const TFpuState saved = Read();
  const TFpuState hostStates[] = {
      {0x1F80u, 0x027Fu},           // no FTZ/DAZ, 53-bit precision
      {0x1F80u, 0x037Fu},           // no FTZ/DAZ, 64-bit precision
      {0x9FC0u, 0x007Fu},           // FTZ and DAZ already set, 24-bit precision
      {0x1F80u | 0x6000u, 0x0F7Fu}, // rounding toward zero in both units, for the restore only
  };
  std::vector<TStereo> outputs;
  for (const TFpuState host : hostStates) {
    auto p = Load(GetParam());
    vst2::AEffect *e = p->RawEffect();
    const TStereo in = Noise(2048, 41);
    TStereo out(in.Frames());
    TStereo inCopy = in;
    Write(host);
    e->processReplacing(e, inCopy.Pointers(), out.Pointers(), in.Frames());
    const TFpuState afterReplacing = Read();
    e->process(e, inCopy.Pointers(), out.Pointers(), 64);
    const TFpuState afterAccumulating = Read();
    e->setParameter(e, 0, 0.25f);
    const TFpuState afterSet = Read();
    volatile float value = e->getParameter(e, 0);
    (void)value;
    const TFpuState afterGet = Read();
    char text[256] = {};
    e->dispatcher(e, vst2::effGetParamDisplay, 0, 0, text, 0.0f);
    e->dispatcher(e, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    e->dispatcher(e, vst2::effSetProgram, 0, e->numPrograms - 1, nullptr, 0.0f);
    const TFpuState afterDispatch = Read();
    Write(saved);
    EXPECT_EQ(afterReplacing, host) << std::hex << host.mxcsr << " " << host.x87;
    EXPECT_EQ(afterAccumulating, host);
    EXPECT_EQ(afterSet, host);
    EXPECT_EQ(afterGet, host);
    EXPECT_EQ(afterDispatch, host);
    if (host.mxcsr & 0x6000u)
      continue; // a host rounding mode other than to-nearest is beyond what the guards set
    outputs.push_back(out);
  }
  for (const TStereo &out : outputs)
    EXPECT_TRUE(SameBits(out, outputs[0])) << "the audio depends on the host's floating-point state";
}

} // namespace
} // namespace torture

} // namespace nimbrel::test
