#pragma once
// TLv2Instance: one plug-in instance seen through LV2, the LV2 edition's
// adapter over the plug-in core (plugin/Module.h), a sibling of the VST 2
// edition's (vst2/Vst2Effect.h). It makes the module through the plug-in's
// own factory and drives it through the core's operations. Control ports
// speak parameter units, and not every value in Min..Max is Min + v x
// (Max - Min) of some float v on the 0..1 scale (LFO Speed 0..13, for one,
// skips values between 6.5 and 8), so a changed port value goes to the core's
// SetParameterFromHost: the same handlers and the same rounding as a VST 2
// host's set-parameter call.
//
// Ports: 0 .. P-1 the parameters (control in), then the inputs, then the
// outputs (audio), then the module's output values (control out: a meter's
// levels). The instance reports the output values for as long as it lives
// (TVSTModule::ReportOutputValues), so a module that has them measures
// whenever it runs, editor or none; each run() writes them after its audio.
//
// Control ports. The first run() that finds a control port connected applies
// its value, whatever it is (so the first run() applies them all in index
// order, and the module then holds what the ports say, as after a program
// selection); from then on a port value that differs, bit for bit, from the one
// last seen is applied, unless the module already holds exactly that value (the
// echo of a change its own editor made). Values that are no finite number are
// ignored, as by the set-parameter entry; values outside Min..Max reach the
// handlers as a host's out-of-range value does.
//
// Audio. run() feeds the module's replacing process entry in chunks of at most
// the block size the module was told (the host's maximum block length when it
// says so, else kDefaultChunk), so no block is ever larger than that. An
// unconnected input reads silence, an unconnected output writes into scratch.
// A run() before activate() processes as well: the module needs no resume, so
// activate() and deactivate() have nothing to do.
//
// Editor notices. The module tells its host about changes its editor made
// (plugin::IHost, which the instance is); those arriving on another thread
// than a run() that is applying a port are kept per parameter until the
// editor's UI takes them (TakeNotice) and writes them to the host as port
// values.
//
// Real-time: run() takes no lock, allocates nothing and makes no system call.
// Its thread is one of the module's audio threads from the first run() on: a
// changed port is one parameter application, which never waits (the core's
// threading model, plugin/ThreadModel.h).
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "lv2/Lv2Edition.h"
#include "lv2/Lv2Options.h"
#include "plugin/Module.h"

namespace nimbrel::lv2 {

class TLv2Instance final : public plugin::IHost {
public:
  static constexpr std::uint32_t kMagic = 0x4E4C5632; // "NLV2": instance access checks it
  static constexpr std::int32_t kDefaultChunk = 4096;
  static constexpr std::int32_t kMaxChunk = 8192;

  // Null when the module cannot be made. `maxBlock` <= 0: the host said
  // nothing. `urids`: what the options interface speaks in (Lv2Options.h).
  static std::unique_ptr<TLv2Instance> Create(const TLv2Edition &edition, double sampleRate, std::int32_t maxBlock,
                                              const TOptionUrids &urids = {});
  ~TLv2Instance() override;
  TLv2Instance(const TLv2Instance &) = delete;
  TLv2Instance &operator=(const TLv2Instance &) = delete;

  // The instance behind an LV2 handle handed to a UI, or null if it is none.
  static TLv2Instance *FromHandle(void *handle);

  void ConnectPort(std::uint32_t port, void *data);
  void Activate();
  void Deactivate();
  void Run(std::uint32_t frames);

  plugin::TVSTModule &Module() const { return *module_; }

  // The options interface's side (instantiation class: no run() meanwhile).
  // The values a get answers point into (the module's sample rate, the host's
  // maximum block length, 0 when it gave none); the rate changes with
  // SetSampleRate, which the module may refuse.
  struct TOptionValues {
    float sampleRate;
    std::int32_t maxBlockLength;
  };
  const TOptionUrids &OptionUrids() const { return optionUrids_; }
  TOptionValues &OptionValues() { return optionValues_; }
  bool SetSampleRate(float rate);
  std::int32_t ParameterCount() const { return parameters_; }
  std::int32_t Chunk() const { return chunk_; }

  // The next parameter whose value the editor changed, with the module's value
  // (parameter units); false when there is none.
  bool TakeNotice(std::int32_t &index, float &value);

  // Which UI currently shows the editor (null for none); see Lv2Ui.
  std::atomic<const void *> &EditorOwner() { return editorOwner_; }

private:
  TLv2Instance() = default;
  // plugin::IHost: a change the editor made is kept for the UI; the host
  // shows nothing else of the plug-in than its ports.
  void AutomateParameter(std::int32_t index, float normalized) override;
  void UpdateDisplay() override {}
  void ApplyControls();
  void Process(std::uint32_t frames);
  void WriteOutputValues();

  std::uint32_t magic_ = kMagic;
  plugin::TModulePtr module_;
  std::int32_t parameters_ = 0, inputs_ = 0, outputs_ = 0, outputValues_ = 0;
  std::int32_t chunk_ = kDefaultChunk;
  TOptionUrids optionUrids_;
  TOptionValues optionValues_{};

  std::vector<const float *> controls_;
  std::vector<std::uint32_t> lastSeen_; // bits of the port value last seen
  std::vector<bool> seen_;              // whether a run() has seen the port at all
  std::vector<const float *> audioIn_;
  std::vector<float *> audioOut_;
  std::vector<float *> outputValuePorts_;
  std::vector<float> silence_, scratch_;
  std::vector<const float *> inBlock_;
  std::vector<float *> outBlock_;

  std::atomic<pthread_t> applyingThread_{};
  std::atomic<bool> applying_{false};
  std::unique_ptr<std::atomic<bool>[]> noticed_;
  std::atomic<const void *> editorOwner_{nullptr};
};

} // namespace nimbrel::lv2
