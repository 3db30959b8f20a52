#pragma once
// WAV files through libsndfile. Reading accepts any format libsndfile decodes;
// writing produces 32-bit float WAV so nothing the plug-in made is lost.
#include <string>

#include "host/vsthost/Audio.h"

namespace nimbrel::vsthost {

// Throws host::HostError with a one-line message.
TAudio ReadWav(const std::string &path);
void WriteWav(const std::string &path, const TAudio &audio);

} // namespace nimbrel::vsthost
