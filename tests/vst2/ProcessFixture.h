#pragma once
// What the audio-entry tests share: a block of known input with outputs that
// show whether a routine wrote them, routines that fill a block with a mark,
// and the fixture (the test module, opened).
#include <array>
#include <cstdint>
#include <vector>

#include "TestModule.h"

namespace vst2test {

constexpr int kFrames = 64;

struct TBlock {
  std::array<std::vector<float>, 2> in{std::vector<float>(kFrames), std::vector<float>(kFrames)};
  std::array<std::vector<float>, 2> out{std::vector<float>(kFrames, -1.0f), std::vector<float>(kFrames, -1.0f)};
  float *ins[2] = {in[0].data(), in[1].data()};
  float *outs[2] = {out[0].data(), out[1].data()};
  TBlock() {
    for (int i = 0; i < kFrames; ++i) {
      in[0][i] = 0.25f * static_cast<float>(i);
      in[1][i] = -0.5f * static_cast<float>(i);
    }
  }
  bool OutputsUntouched() const {
    for (const auto &ch : out)
      for (float v : ch)
        if (v != -1.0f)
          return false;
    return true;
  }
};

template <int Mark> void FillRoutine(vst2::TVSTModule &, const float *const *, float *const *out, std::int32_t n) {
  for (int c = 0; c < 2; ++c)
    for (std::int32_t i = 0; i < n; ++i)
      out[c][i] = static_cast<float>(Mark);
}

class Process : public TModuleTest {
protected:
  void SetUp() override {
    TModuleTest::SetUp();
    Open();
  }
};

} // namespace vst2test
