#pragma once
// The meter's audio path: every input channel goes to its output unchanged, bit
// for bit. The copy is overlap-safe, so in-place buffers are fine. The block is
// one the framework's entries have checked: `channels` channels present on
// both sides, frames > 0.
#include <cstdint>
#include <cstring>

namespace nimbrel::quorlin {

inline void PassChannelsThrough(const float *const *inputs, float *const *outputs, std::int32_t channels,
                                std::int32_t frames) {
  const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
  for (std::int32_t ch = 0; ch < channels; ++ch)
    if (inputs[ch] != outputs[ch])
      std::memmove(outputs[ch], inputs[ch], bytes);
}

} // namespace nimbrel::quorlin
