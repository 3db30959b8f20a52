/*
 * Converts text between the core's UTF-8 strings and caller-owned UTF-16 or 8-bit buffers of fixed
 * size. CopyUtf16 reads one code point at a time with NextCodePoint and writes each as one or two
 * UTF-16 units. FromUtf16 goes the other way: it joins surrogate pairs into code points and
 * encodes each with AppendUtf8. Malformed sequences in either direction become U+FFFD. CopyAscii
 * copies bytes unchanged.
 */
#include "vst3/Vst3Text.h"

#include <cstdint>

namespace nimbrel::vst3 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next code point of `text` from `at` (advanced past it).
char32_t NextCodePoint(const std::string &text, std::size_t &at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at++);
  if (lead < 0x80)
    return lead;
  int more = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    more = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3;
    cp = lead & 0x07;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < more; ++i) {
    // A cut-off sequence or a missing continuation byte yields U+FFFD; the bytes read so far are
    // skipped, and the offending byte is left for the next call to read as a new lead.
    if (at >= text.size() || (byte(at) & 0xC0) != 0x80)
      return kReplacement;
    cp = (cp << 6) | (byte(at++) & 0x3F);
  }
  // Indexed by the number of continuation bytes, this gives the smallest value that length may
  // carry. For example, C0 80 decodes to 0, which is below 0x80, so the overlong form becomes
  // U+FFFD, as do surrogates and values above U+10FFFF.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
    return kReplacement;
  return cp;
}

void AppendUtf8(std::string &out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

} // namespace

void CopyUtf16(const std::string &text, char16 *out, std::size_t capacity) {
  if (out == nullptr || capacity == 0)
    return;
  std::size_t used = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = NextCodePoint(text, at);
    const std::size_t units = cp >= 0x10000 ? 2 : 1;
    // One unit is always kept for the terminator. A pair that would need the last free unit stops
    // the copy, so no half pair is written. With capacity 4, at most three units are written.
    if (used + units > capacity - 1)
      break;
    if (units == 2) {
      // Example: for U+1F600, cp - 0x10000 = 0xF600, which gives the units 0xD83D and 0xDE00.
      out[used++] = static_cast<char16>(0xD800 + ((cp - 0x10000) >> 10));
      out[used++] = static_cast<char16>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out[used++] = static_cast<char16>(cp);
    }
  }
  out[used] = 0;
}

std::string FromUtf16(const char16 *text, std::size_t capacity) {
  std::string out;
  if (text == nullptr)
    return out;
  for (std::size_t i = 0; i < capacity && text[i] != 0; ++i) {
    char32_t cp = text[i];
    // A high surrogate is joined only when a low surrogate follows inside the capacity; otherwise
    // it falls to the next branch and becomes U+FFFD.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < capacity && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

void CopyAscii(const std::string &text, char *out, std::size_t capacity) {
  if (out == nullptr || capacity == 0)
    return;
  const std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  for (std::size_t i = 0; i < n; ++i)
    out[i] = text[i];
  // Zeroes everything after the copied bytes, terminator included, so the whole field is defined.
  for (std::size_t i = n; i < capacity; ++i)
    out[i] = 0;
}

} // namespace nimbrel::vst3
