/*
 * Turns a TVst3State into its byte record and back, and moves that record through a host's
 * IBStream. EncodeState writes every word with PutWord and DecodeState reads them with Word, so
 * the byte order is the same on every platform. DecodeState checks the size first, then the magic,
 * version and count, then each field, and builds nothing the caller sees until all checks pass.
 * WriteState and ReadState loop over partial transfers and hand the bytes to the codec.
 */
#include "vst3/Vst3State.h"

#include <cmath>
#include <cstring>

namespace nimbrel::vst3 {
namespace {

constexpr char kMagic[4] = {'N', 'B', 'V', '3'};
constexpr std::size_t kHeader = 16;

// Least significant byte first: 0x01020304 is stored as 04 03 02 01.
void PutWord(std::vector<std::uint8_t> &out, std::uint32_t word) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

// Reverses PutWord, so Word of those four bytes gives 0x01020304 again.
std::uint32_t Word(const std::uint8_t *at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

} // namespace

std::size_t StateSize(std::int32_t parameters) {
  // A negative count sizes the record as zero parameters; 3 parameters give 16 + 12 + 1 = 29
  // bytes.
  return kHeader + 4 * static_cast<std::size_t>(parameters < 0 ? 0 : parameters) + 1;
}

std::vector<std::uint8_t> EncodeState(const TVst3State &state) {
  std::vector<std::uint8_t> out;
  out.reserve(StateSize(static_cast<std::int32_t>(state.values.size())));
  out.insert(out.end(), kMagic, kMagic + 4);
  PutWord(out, TVst3State::kVersion);
  PutWord(out, static_cast<std::uint32_t>(state.values.size()));
  PutWord(out, static_cast<std::uint32_t>(state.program));
  for (float v : state.values) {
    std::uint32_t bits;
    // memcpy copies the float's bit pattern unchanged, so NaNs and signed zeros are written
    // exactly.
    std::memcpy(&bits, &v, sizeof bits);
    PutWord(out, bits);
  }
  out.push_back(state.bypass ? 1 : 0);
  return out;
}

std::optional<TVst3State> DecodeState(const std::uint8_t *bytes, std::size_t size, std::int32_t parameters,
                                      std::int32_t programs) {
  // The size check comes first, so every later read, including the bypass byte, stays inside the
  // buffer.
  if (bytes == nullptr || parameters < 0 || size < StateSize(parameters))
    return std::nullopt;
  if (std::memcmp(bytes, kMagic, 4) != 0 || Word(bytes + 4) != TVst3State::kVersion ||
      Word(bytes + 8) != static_cast<std::uint32_t>(parameters))
    return std::nullopt;
  TVst3State state;
  state.program = static_cast<std::int32_t>(Word(bytes + 12));
  // With programs of zero or less, every record is refused here.
  if (state.program < 0 || state.program >= programs)
    return std::nullopt;
  state.values.resize(static_cast<std::size_t>(parameters));
  for (std::size_t i = 0; i < state.values.size(); ++i) {
    const std::uint32_t bits = Word(bytes + kHeader + 4 * i);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v))
      return std::nullopt;
    state.values[i] = v;
  }
  const std::uint8_t bypass = bytes[StateSize(parameters) - 1];
  if (bypass > 1)
    return std::nullopt;
  state.bypass = bypass == 1;
  return state;
}

bool WriteState(IBStream &stream, const TVst3State &state) {
  std::vector<std::uint8_t> bytes = EncodeState(state);
  std::size_t at = 0;
  while (at < bytes.size()) {
    int32 written = 0;
    const auto want = static_cast<int32>(bytes.size() - at);
    // A stream may take fewer bytes than asked; the loop resumes after them, but a zero or
    // impossible count ends it with false.
    if (stream.write(bytes.data() + at, want, &written) != kResultOk || written <= 0 || written > want)
      return false;
    at += static_cast<std::size_t>(written);
  }
  return true;
}

std::optional<TVst3State> ReadState(IBStream &stream, std::int32_t parameters, std::int32_t programs) {
  if (parameters < 0)
    return std::nullopt;
  // Exactly one record's bytes are read, leaving whatever the host stored after it unread.
  std::vector<std::uint8_t> bytes(StateSize(parameters));
  std::size_t at = 0;
  while (at < bytes.size()) {
    int32 read = 0;
    const auto want = static_cast<int32>(bytes.size() - at);
    if (stream.read(bytes.data() + at, want, &read) != kResultOk || read <= 0 || read > want)
      return std::nullopt;
    at += static_cast<std::size_t>(read);
  }
  return DecodeState(bytes.data(), bytes.size(), parameters, programs);
}

} // namespace nimbrel::vst3
