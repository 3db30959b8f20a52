#pragma once
// The VST 3 edition's state: what a host saves with a song and gives back.
// A versioned little-endian record of the parameter values (in parameter
// units, as the module holds them), the current program and the bypass:
//
//   bytes 0..3    "NBV3"
//   4..7          version (1)
//   8..11         parameter count P
//   12..15        current program
//   16..16+4P-1   P values, IEEE single precision
//   16+4P         bypass (0 or 1)
//
// Reading takes exactly these bytes from the stream (a host may keep other
// data after ours) and refuses, before anything is applied, a record that is
// short, of another magic or version, of another parameter count, with a
// program outside the list, a value that is no finite number or a bypass
// byte other than 0 and 1.
#include <cstdint>
#include <optional>
#include <vector>

#include "vst3/Vst3Abi.h"

namespace nimbrel::vst3 {

struct TVst3State {
  static constexpr std::uint32_t kVersion = 1;
  std::int32_t program = 0;
  bool bypass = false;
  std::vector<float> values;
};

// The record's bytes.
std::vector<std::uint8_t> EncodeState(const TVst3State &state);
// The state in `bytes`, or nothing when they are no sound record for a module
// of `parameters` parameters and `programs` programs; bytes after the record
// are not looked at.
std::optional<TVst3State> DecodeState(const std::uint8_t *bytes, std::size_t size, std::int32_t parameters,
                                      std::int32_t programs);
// The size of the record for `parameters` parameters.
std::size_t StateSize(std::int32_t parameters);

// Through a host's stream: writes the whole record (false when the stream
// takes less), reads exactly one record's bytes (nothing when the stream ends
// early or the record is refused).
bool WriteState(IBStream &stream, const TVst3State &state);
std::optional<TVst3State> ReadState(IBStream &stream, std::int32_t parameters, std::int32_t programs);

} // namespace nimbrel::vst3
