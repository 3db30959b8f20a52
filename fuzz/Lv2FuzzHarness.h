#pragma once
// The fuzzing LV2 host: turns arbitrary bytes into what an LV2 host can do to
// an edition through its descriptor (instantiation at any sample rate, with or
// without a maximum block length; ports connected, disconnected and pointed at
// made-up port numbers; control values of any bits; activate and deactivate in
// any order; run() with any frame count its buffers hold, unconnected audio
// ports, shared and in-place buffers and non-finite samples), one fresh
// instance per input, cleaned up at the end. Audio buffers are allocated at
// exactly the frames of the run, so AddressSanitizer sees any access beyond.
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzHarness.h"

namespace nimbrel::fuzz {

namespace fuzzlv2 {

class TUrids {
public:
  TUrids() {
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle h, const char *uri) -> LV2_URID {
      auto &ids = static_cast<TUrids *>(h)->ids_;
      return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
    };
  }
  LV2_URID_Map *Map() { return &map_; }

private:
  LV2_URID_Map map_{};
  std::map<std::string, LV2_URID> ids_;
};

// One input: `controls` is the edition's number of control ports (its
// module's parameters); the four audio ports follow them.
inline int RunOne(const LV2_Descriptor *d, std::uint32_t controls, const std::uint8_t *data, std::size_t size) {
  ++fuzzhost::Totals().inputs;
  fuzzhost::TBytes in(data, size);
  TUrids urids;
  std::int32_t maxBlock = static_cast<std::int32_t>(in.U32());
  LV2_Options_Option options[2] = {
      {LV2_OPTIONS_INSTANCE, 0, urids.Map()->map(urids.Map()->handle, LV2_BUF_SIZE__maxBlockLength),
       sizeof(std::int32_t), urids.Map()->map(urids.Map()->handle, LV2_ATOM__Int), &maxBlock},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  LV2_Feature mapFeature{LV2_URID__map, urids.Map()}, optionsFeature{LV2_OPTIONS__options, options};
  const LV2_Feature *withOptions[] = {&mapFeature, &optionsFeature, nullptr};
  const LV2_Feature *none[] = {nullptr};
  const std::uint8_t how = in.U8();
  double rate = 44100.0;
  if (how & 1) {
    const float r = in.F32();
    rate = r;
  } else {
    rate = 8000.0 + in.U16() * 4.0;
  }
  LV2_Handle h = d->instantiate(d, rate, "/nowhere/", (how & 2) ? withOptions : none);
  if (h == nullptr)
    return 0;
  const std::uint32_t audioPorts = 4, ports = controls + audioPorts;
  std::vector<float> values(controls, 0.0f);
  std::vector<std::vector<float>> audio(audioPorts);
  std::vector<bool> audioConnected(audioPorts, false);
  for (int steps = 0; steps < 256 && !in.Empty(); ++steps) {
    switch (in.U8() % 6) {
    case 0: { // a control port to its value, to nothing, or a port that is none
      const std::uint32_t port = in.U8() < 240 ? in.U8() % ports : in.U32();
      const bool connect = in.U8() % 4 != 0;
      if (port < controls)
        d->connect_port(h, port, connect ? &values[port] : nullptr);
      else if (port < ports)
        audioConnected[port - controls] = connect;
      else
        d->connect_port(h, port, connect ? &values[0] : nullptr);
      break;
    }
    case 1:
      if (controls > 0)
        values[in.U8() % controls] = in.U8() < 128 ? static_cast<float>(in.U8() % 40) - 4.0f : in.F32();
      break;
    case 2:
      d->activate(h);
      break;
    case 3:
      d->deactivate(h);
      break;
    default: { // run: buffers of exactly the frames, connected or not
      std::uint32_t frames = in.U16() % 2100;
      if (in.U8() == 255)
        frames = in.U32() % 70000;
      const std::uint8_t shape = in.U8();
      for (std::uint32_t a = 0; a < audioPorts; ++a) {
        audio[a].assign(frames, 0.0f);
        for (float &x : audio[a])
          x = (shape & 8) && !in.Empty() ? in.F32() : std::sin(static_cast<float>(&x - audio[a].data()) * 0.01f);
      }
      for (std::uint32_t a = 0; a < audioPorts; ++a) {
        float *buffer = audioConnected[a] ? audio[a].data() : nullptr;
        if ((shape & 3) == 1 && a >= 2 && audioConnected[a - 2])
          buffer = audio[a - 2].data(); // in place
        if ((shape & 3) == 2 && a == 1 && audioConnected[0])
          buffer = audio[0].data(); // one buffer for both inputs
        d->connect_port(h, controls + a, buffer);
      }
      ++fuzzhost::Totals().audioCalls;
      fuzzhost::Totals().frames += frames;
      d->run(h, frames);
      break;
    }
    }
  }
  if (in.U8() % 2)
    d->deactivate(h);
  d->cleanup(h);
  ++fuzzhost::Totals().instances;
  return 0;
}

} // namespace fuzzlv2

} // namespace nimbrel::fuzz
