#pragma once
// What the audio-entry tests share: a block of known input with outputs that
// show whether a routine wrote them, and the fixture (the test module, opened).
#include <array>
#include <cstdint>
#include <vector>

#include "TestModule.h"

namespace nimbrel::test {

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

class Process : public TModuleTest {
protected:
  void SetUp() override {
    TModuleTest::SetUp();
    Open();
  }
};

} // namespace vst2test

} // namespace nimbrel::test
