#pragma once
// Sampled audio as the tool passes it around: a rate and non-interleaved channels.
#include "host/HostLibrary.h"

namespace nimbrel::vsthost {

struct TAudio {
  double rate = 44100.0;
  host::TChannelBuffers samples;
};

} // namespace nimbrel::vsthost
