/*
 * Exchanges UTF-8 text with host buffers: writes are cut on a character boundary, reads are
 * bounded by strnlen, and Truncated counts lead bytes as characters.
 */
#include "plugin/HostText.h"

#include <cstring>

namespace nimbrel::plugin {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a
// character boundary.
std::size_t PrefixBytes(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes)
    return text.size();
  std::size_t n = maxBytes;
  // text.size() > maxBytes here, so text[maxBytes] exists; for "aé" with maxBytes 2, text[2] is
  // é's second byte, so n becomes 1.
  while (n > 0 && IsContinuationByte(text[n]))
    --n;
  return n;
}

} // namespace

bool CopyToHost(char *buffer, std::size_t capacity, std::string_view text) {
  if (buffer == nullptr || capacity == 0)
    return false;
  // One byte is kept for the terminator, so capacity 1 writes an empty string.
  const std::size_t n = PrefixBytes(text, capacity - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return true;
}

bool ReadFromHost(const char *text, std::string &result, std::size_t limit) {
  if (text == nullptr)
    return false;
  result.assign(text, strnlen(text, limit));
  return true;
}

std::string Truncated(std::string_view text, std::size_t maxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuationByte(text[i]))
      continue;
    // This is checked at a lead byte, so the cut falls just before the (maxChars+1)th character.
    if (chars == maxChars)
      return std::string(text.substr(0, i));
    ++chars;
  }
  return std::string(text);
}

} // namespace nimbrel::plugin
