// The LV2 editions under a careless host: ports left unconnected, control
// values that are no number or out of range, zero and huge blocks, run()
// before activate(), odd sample rates, a port number that does not exist. No
// crash, nothing non-finite out, and afterwards the instance sounds exactly as
// a fresh one brought to the same values. (The adapter hands the host's sample
// buffers to the module untouched: non-finite samples are the module's to
// take, tests/torture/test_nonfinite_input.cpp.)
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Signals.h"

namespace nimbrel::test {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One bundle's binary, loaded as an LV2 host loads it.
class TBundle {
public:
  explicit TBundle(const std::string &name) {
    const std::string path = std::string(NIMBREL_PLUGIN_DIR) + "/" + name + ".lv2/" + name + ".so";
    lib_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib_ == nullptr)
      throw std::runtime_error(::dlerror());
    auto entry = reinterpret_cast<LV2_Descriptor_Function>(::dlsym(lib_, "lv2_descriptor"));
    descriptor_ = entry != nullptr ? entry(0) : nullptr;
    if (descriptor_ == nullptr || entry(1) != nullptr)
      throw std::runtime_error("no single descriptor in " + path);
  }
  ~TBundle() { ::dlclose(lib_); }
  const LV2_Descriptor *Descriptor() const { return descriptor_; }

private:
  void *lib_ = nullptr;
  const LV2_Descriptor *descriptor_ = nullptr;
};

// An instance with port storage; ports are connected only on request.
class TInstance {
public:
  TInstance(const TBundle &bundle, std::uint32_t controls, double rate = 44100.0, std::size_t frames = 4096)
      : d_(bundle.Descriptor()), controls_(controls), values_(controls, 0.0f), in_(2, std::vector<float>(frames)),
        out_(2, std::vector<float>(frames)) {
    const LV2_Feature *none[] = {nullptr};
    h_ = d_->instantiate(d_, rate, "/nowhere/", none);
    if (h_ == nullptr)
      throw std::runtime_error("instantiation failed");
  }
  ~TInstance() {
    if (active_)
      d_->deactivate(h_);
    d_->cleanup(h_);
  }
  TInstance(const TInstance &) = delete;
  TInstance &operator=(const TInstance &) = delete;

  void ConnectControls() {
    for (std::uint32_t i = 0; i < controls_; ++i)
      d_->connect_port(h_, i, &values_[i]);
  }
  void ConnectInputs() {
    for (std::uint32_t c = 0; c < 2; ++c)
      d_->connect_port(h_, controls_ + c, in_[c].data());
  }
  void ConnectOutputs() {
    for (std::uint32_t c = 0; c < 2; ++c)
      d_->connect_port(h_, controls_ + 2 + c, out_[c].data());
  }
  void ConnectAll() {
    ConnectControls();
    ConnectInputs();
    ConnectOutputs();
  }
  void Activate() {
    d_->activate(h_);
    active_ = true;
  }
  void Run(std::uint32_t frames) { d_->run(h_, frames); }
  void Connect(std::uint32_t port, void *data) { d_->connect_port(h_, port, data); }

  float &Control(std::uint32_t i) { return values_.at(i); }
  std::vector<float> &In(int c) { return in_.at(static_cast<std::size_t>(c)); }
  std::vector<float> &Out(int c) { return out_.at(static_cast<std::size_t>(c)); }

  // Runs `frames` frames of noise (seeded) in blocks; returns both outputs.
  std::vector<float> RenderNoise(unsigned seed, int blocks, std::uint32_t block) {
    TNoise noise(seed, 0.5f);
    std::vector<float> all;
    for (int b = 0; b < blocks; ++b) {
      for (std::uint32_t i = 0; i < block; ++i) {
        in_[0][i] = noise.Next();
        in_[1][i] = noise.Next();
      }
      Run(block);
      all.insert(all.end(), out_[0].begin(), out_[0].begin() + block);
      all.insert(all.end(), out_[1].begin(), out_[1].begin() + block);
    }
    return all;
  }

private:
  const LV2_Descriptor *d_;
  LV2_Handle h_ = nullptr;
  std::uint32_t controls_;
  std::vector<float> values_;
  std::vector<std::vector<float>> in_, out_;
  bool active_ = false;
};

bool AllFinite(const std::vector<float> &v) {
  for (float x : v)
    if (!std::isfinite(x))
      return false;
  return true;
}

bool SameBits(const std::vector<float> &a, const std::vector<float> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Twirlix's controls at fixed values with the LFO still, so that two instances
// that went different ways can be compared sample for sample.
void Settle(TInstance &i, float type) {
  i.Control(0) = 8.0f;
  i.Control(1) = type;
  i.Control(2) = 0.0f;
  i.Control(3) = 0.02f;
}

// Brings the tortured instance and a fresh one to the same values, both
// through a block of silence (clearing any splitter state that the torture
// left) and a count change (which clears the splitters), then compares.
// A new instance spins at its program's stored LFO speed until a port says
// otherwise, and the LFO's phase is never reset: `framesAtStartSpeed` is how
// long the tortured instance ran before any port value moved its LFO, and the
// fresh one runs as long, its control ports not yet connected, so that both
// LFOs stand at the same phase when they are compared.
void ExpectLikeFresh(const TBundle &bundle, TInstance &tortured, std::uint32_t framesAtStartSpeed) {
  TInstance fresh(bundle, 4);
  fresh.ConnectInputs();
  fresh.ConnectOutputs();
  fresh.Activate();
  for (std::uint32_t done = 0; done < framesAtStartSpeed; done += 512)
    fresh.Run(std::min<std::uint32_t>(512, framesAtStartSpeed - done));
  fresh.ConnectAll();
  tortured.ConnectAll();
  for (float type : {5.0f, 1.0f, 9.0f}) {
    SCOPED_TRACE("process type " + std::to_string(type));
    for (TInstance *i : {&tortured, &fresh}) {
      Settle(*i, type);
      i->Control(0) = 4.0f;
      std::fill(i->In(0).begin(), i->In(0).end(), 0.0f);
      std::fill(i->In(1).begin(), i->In(1).end(), 0.0f);
      i->Run(64);
      i->Control(0) = 8.0f;
    }
    const std::vector<float> a = tortured.RenderNoise(5, 6, 512);
    const std::vector<float> b = fresh.RenderNoise(5, 6, 512);
    EXPECT_TRUE(AllFinite(a));
    EXPECT_TRUE(SameBits(a, b)) << "differs from a fresh instance";
  }
}

class Lv2Torture : public testing::Test {
protected:
  TBundle twirlix_{"Twirlix"};
  TBundle quorlin_{"Quorlin"};
};

// Nothing connected, then only some ports: run() must neither crash nor write
// where no buffer is; an unconnected input reads as silence.
TEST_F(Lv2Torture, UnconnectedPorts) {
  for (const TBundle *b : {&twirlix_, &quorlin_}) {
    const std::uint32_t controls = b == &twirlix_ ? 4 : 1;
    TInstance i(*b, controls);
    i.Activate();
    i.Run(512); // no port at all
    i.ConnectOutputs();
    std::fill(i.Out(0).begin(), i.Out(0).end(), kNaN);
    i.Run(512); // no inputs, no controls: silence in, (next to) silence out
    for (int c = 0; c < 2; ++c)
      for (std::size_t k = 0; k < 512; ++k)
        ASSERT_LT(std::fabs(i.Out(c)[k]), 1e-30f) << "frame " << k;
    i.Connect(controls + 2, nullptr); // an output disconnected again
    i.ConnectInputs();
    i.Run(512);
    i.Connect(9999, i.Out(0).data()); // no such port
    i.Run(512);
    if (b == &twirlix_)
      ExpectLikeFresh(*b, i, 4 * 512); // no control port was connected above
  }
}

TEST_F(Lv2Torture, ControlValuesThatAreNoNumberOrOutOfRange) {
  TInstance i(twirlix_, 4);
  i.ConnectAll();
  i.Activate();
  // LFO Speed only at values that are ignored or stop the LFO, so that the
  // instance can be compared with a fresh one afterwards.
  const float bad[][4] = {
      {kNaN, kNaN, kNaN, kNaN},     {kInf, -kInf, kInf, -kInf},
      {1e30f, -1e30f, -kInf, 5.0f}, {-3.0f, 11.4f, 0.0f, 0.5f},
      {0.0f, 0.0f, kNaN, 0.0f},     {std::numeric_limits<float>::denorm_min(), 10.6f, 0.0f, 1e-30f}};
  for (const auto &values : bad) {
    for (std::uint32_t k = 0; k < 4; ++k)
      i.Control(k) = values[k];
    const std::vector<float> out = i.RenderNoise(3, 4, 256);
    EXPECT_TRUE(AllFinite(out));
  }
  // The LFO Speed column: three values that are ignored (the LFO keeps its
  // start speed through 3 x 1024 frames), then 0 and ignored values.
  ExpectLikeFresh(twirlix_, i, 3 * 1024);

  // LFO speeds beyond the range move the LFO, as from a VST 2 host; the
  // output stays finite.
  TInstance spinning(twirlix_, 4);
  spinning.ConnectAll();
  spinning.Activate();
  for (float speed : {-13.0f, 200.0f, 13.5f, 1e30f, -1e38f, 3e38f}) {
    spinning.Control(2) = speed;
    EXPECT_TRUE(AllFinite(spinning.RenderNoise(6, 2, 256))) << "LFO speed " << speed;
  }

  TInstance meter(quorlin_, 1);
  meter.ConnectAll();
  meter.Activate();
  for (float mode : {kNaN, kInf, -7.0f, 1e9f, 0.4999f}) {
    meter.Control(0) = mode;
    meter.RenderNoise(2, 1, 300);
    EXPECT_TRUE(SameBits(std::vector<float>(meter.Out(0).begin(), meter.Out(0).begin() + 300),
                         std::vector<float>(meter.In(0).begin(), meter.In(0).begin() + 300)));
  }
}

// A run() of 0 frames touches no sample; one far larger than any block the
// host announced is cut into blocks the module can take; run() before
// activate() processes as usual.
TEST_F(Lv2Torture, ZeroHugeAndEarlyBlocks) {
  TInstance early(twirlix_, 4, 44100.0, 200000);
  early.ConnectAll();
  std::fill(early.Out(0).begin(), early.Out(0).end(), 7.0f);
  early.Run(0);
  EXPECT_EQ(early.Out(0)[0], 7.0f);
  Settle(early, 2.0f);
  const std::vector<float> before = early.RenderNoise(9, 1, 512); // not activated yet
  EXPECT_TRUE(AllFinite(before));
  early.Activate();
  const std::vector<float> huge = early.RenderNoise(11, 1, 200000);
  EXPECT_TRUE(AllFinite(huge));

  // The same stream, run in ordinary blocks, gives the same samples.
  TInstance plain(twirlix_, 4, 44100.0, 200000);
  plain.ConnectAll();
  Settle(plain, 2.0f);
  plain.RenderNoise(9, 1, 512);
  plain.Activate();
  TNoise noise(11, 0.5f);
  for (std::size_t k = 0; k < 200000; ++k) {
    plain.In(0)[k] = noise.Next();
    plain.In(1)[k] = noise.Next();
  }
  std::vector<float> left, right;
  for (std::size_t at = 0; at < 200000; at += 1000) {
    std::vector<float> l(plain.In(0).begin() + static_cast<long>(at),
                         plain.In(0).begin() + static_cast<long>(at) + 1000);
    std::vector<float> r(plain.In(1).begin() + static_cast<long>(at),
                         plain.In(1).begin() + static_cast<long>(at) + 1000);
    plain.Connect(4, l.data());
    plain.Connect(5, r.data());
    std::vector<float> ol(1000), orr(1000);
    plain.Connect(6, ol.data());
    plain.Connect(7, orr.data());
    plain.Run(1000);
    left.insert(left.end(), ol.begin(), ol.end());
    right.insert(right.end(), orr.begin(), orr.end());
  }
  left.insert(left.end(), right.begin(), right.end());
  EXPECT_TRUE(SameBits(huge, left));
}

// Sample rates that are no rate: the instance still works (the module keeps
// its own rate) and gives finite output.
TEST_F(Lv2Torture, SampleRatesThatAreNoRate) {
  for (double rate : {0.0, -44100.0, std::nan(""), 1e300, 1.0}) {
    SCOPED_TRACE(rate);
    TInstance i(twirlix_, 4, rate);
    i.ConnectAll();
    i.Activate();
    i.Control(2) = 13.0f;
    EXPECT_TRUE(AllFinite(i.RenderNoise(1, 4, 512)));
  }
}

} // namespace

} // namespace nimbrel::test
