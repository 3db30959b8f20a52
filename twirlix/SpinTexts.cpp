/*
 * Gives the display text of a process type index or a coefficient count; an index without an entry
 * leaves the caller's text unchanged, while an unlisted count yields "untitled".
 */
#include "twirlix/SpinTexts.h"

namespace nimbrel::twirlix {

void ProcessTypeName(std::int32_t index, std::string &text) {
  static const char *const kNames[] = {"illegal", "stereo a", "stereo b", "stereo c", "stereo d", "mono",
                                       "mono l",  "mono r",   "m+s",      "special",  "old one"};
  // As unsigned, a negative index such as -1 becomes 4294967295, so one comparison rejects both
  // negative and too-large indices.
  const auto slot = static_cast<std::uint32_t>(index);
  if (slot < sizeof(kNames) / sizeof(kNames[0]))
    text = kNames[slot];
}

void CoefficientCountName(std::int32_t count, std::string &text) {
  switch (count) {
  case 1:
    text = "rough";
    break;
  case 4:
    text = "firm";
    break;
  case 8:
    text = "medium";
    break;
  case 16:
    text = "soft";
    break;
  case 32:
    text = "smooth";
    break;
  default:
    text = "untitled";
    break;
  }
}

} // namespace nimbrel::twirlix
