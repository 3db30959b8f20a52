#pragma once
// Texts between the core (UTF-8) and the VST 3 interface (UTF-16 in
// String128 and the like, 8-bit in the factory's fixed fields).
#include <cstddef>
#include <string>

#include "vst3/Vst3Abi.h"

namespace nimbrel::vst3 {

// `text` into `out` of `capacity` UTF-16 units, cut at a whole character,
// always terminated. Invalid UTF-8 bytes become U+FFFD.
void CopyUtf16(const std::string &text, char16 *out, std::size_t capacity);
// A terminated UTF-16 text of at most `capacity` units as UTF-8 (unpaired
// surrogates become U+FFFD); reading stops at the terminator or the capacity.
std::string FromUtf16(const char16 *text, std::size_t capacity);
// `text` into a fixed 8-bit field, cut and terminated.
void CopyAscii(const std::string &text, char *out, std::size_t capacity);

} // namespace nimbrel::vst3
