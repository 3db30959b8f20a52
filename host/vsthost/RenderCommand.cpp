// vsthost render: a WAV file (or the built-in test signal) through a plug-in.
#include <cmath>
#include <ostream>

#include "host/vsthost/Commands.h"
#include "host/vsthost/PluginSetup.h"
#include "host/vsthost/Renderer.h"
#include "host/vsthost/TestSignal.h"
#include "host/vsthost/WavFile.h"

namespace nimbrel::vsthost {

// With no --input, the built-in test signal is made at --rate for --seconds.
int RunRender(const TOptions &options, std::ostream &out) {
  TAudio input;
  if (options.input.empty()) {
    input = MakeTestSignal(options.rate, options.seconds);
  } else {
    input = ReadWav(options.input);
    // A WAV file keeps its own rate. --rate only checks it, within 0.5 Hz, because there is no
    // resampling.
    if (options.rateGiven && std::fabs(options.rate - input.rate) > 0.5)
      throw host::EHostError("--rate " + std::to_string(static_cast<long>(options.rate)) + " differs from " +
                             options.input + "'s rate " + std::to_string(static_cast<long>(input.rate)) +
                             " (vsthost does not resample)");
  }
  // The length comes from --seconds when it is given or when the test signal is used, rounded to
  // the nearest frame, e.g. 44100 × 4.0 gives 176400. Otherwise it is the file's frame count, and
  // Render pads with silence or cuts to this length.
  const int frames = options.secondsGiven || options.input.empty()
                         ? static_cast<int>(std::floor(input.rate * options.seconds + 0.5))
                         : input.samples.Frames();

  host::TLoadOptions load;
  // The rate and block size are passed to Load as answers before the plug-in is prepared.
  load.answers.sampleRate = static_cast<float>(input.rate);
  load.answers.blockSize = options.block;
  auto plugin = host::TPlugin::Load(options.plugin, load);
  if (plugin->NumOutputs() < 1)
    throw host::EHostError(options.plugin + ": the plug-in has no outputs");
  PreparePlugin(*plugin, options, input.rate);
  const TAudio output = Render(*plugin, input, frames, options.block, StderrProgress(input.rate, frames));
  // The plug-in is closed before the WAV is written, so a failed write does not leave it open.
  plugin->Close();
  WriteWav(options.output, output);
  out << "wrote " << options.output << ": " << output.samples.Frames() << " frames, " << output.samples.Channels()
      << " channels, " << output.rate << " Hz\n";
  return 0;
}

} // namespace nimbrel::vsthost
