// The VST 3 edition's component, processor, controller and unit information:
// the host's calls translated into the core's operations (Vst3Plugin.h).
#include "vst3/Vst3Plugin.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "core/Extended.h"
#include "core/FpuGuard.h"
#include "plugin/NumberText.h"
#include "vst3/Vst3State.h"
#include "vst3/Vst3Text.h"
#include "vst3/Vst3View.h"

namespace nimbrel::vst3 {
namespace {

// A NaN fails both tests and comes back unchanged; callers that could receive one test
// std::isfinite first.
double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Shown for the bypass parameter and, together with "1" and "0", read back by
// getParamValueByString.
constexpr const char *kBypassOn = "On";
constexpr const char *kBypassOff = "Off";

} // namespace

TVst3Plugin::TVst3Plugin(const TVst3Edition &edition, plugin::TModulePtr module)
    : edition_(edition), module_(std::move(module)) {
  // Slots of normalized_ and defaults_ run module parameters first, then the program parameter
  // when there is one, then bypass. Example: 10 parameters and 4 programs give 12 slots, with 10
  // the program and 11 bypass; with a single program, bypass is slot 10.
  parameters_ = module_->ParameterCount();
  programs_ = module_->ProgramCount();
  inputs_ = std::max<std::int32_t>(module_->NumInputs(), 0);
  outputs_ = std::max<std::int32_t>(module_->NumOutputs(), 0);
  // With one program or none there is no program parameter: every normalized value would pick
  // program 0, and the program slot's arithmetic divides by programs_ - 1.
  hasProgramParam_ = programs_ > 1;
  const std::int32_t positions = parameters_ + (hasProgramParam_ ? 1 : 0) + 1;
  normalized_ = std::make_unique<std::atomic<double>[]>(static_cast<std::size_t>(positions));
  defaults_.assign(static_cast<std::size_t>(positions), 0.0);
  for (std::int32_t i = 0; i < positions; ++i)
    normalized_[static_cast<std::size_t>(i)].store(0.0);
  // The defaults are the values the new module holds, read back through RefreshShown; the bypass
  // slot keeps its 0.
  RefreshShown();
  for (std::int32_t i = 0; i < positions; ++i)
    defaults_[static_cast<std::size_t>(i)] = normalized_[static_cast<std::size_t>(i)].load();
  // The per-channel pointer arrays are sized once here, so process only fills them in.
  inBase_.assign(static_cast<std::size_t>(inputs_), nullptr);
  inPiece_.assign(static_cast<std::size_t>(inputs_), nullptr);
  outBase_.assign(static_cast<std::size_t>(outputs_), nullptr);
  outPiece_.assign(static_cast<std::size_t>(outputs_), nullptr);
  wetPiece_.assign(static_cast<std::size_t>(outputs_), nullptr);
  // Buffers exist before any setupProcessing call, which may only enlarge them.
  Allocate(kDefaultBlock);
  // Attached last, once every slot and buffer that the editor's notices (AutomateParameter,
  // UpdateDisplay) read is in place.
  module_->AttachHost(this);
}

// The module goes first, told of no host any more (its OnDestroy may still
// notify); the probe and the handler after it.
TVst3Plugin::~TVst3Plugin() {
  module_->AttachHost(nullptr);
  module_.reset();
  probe_.reset();
  // The exchange makes the handler's release happen once, even if terminate already dropped it.
  if (IComponentHandler *h = handler_.exchange(nullptr))
    h->release();
}

// --- FUnknown ------------------------------------------------------------------------------

tresult TVst3Plugin::queryInterface(const TUID iid, void **obj) {
  if (obj == nullptr)
    return kInvalidArgument;
  *obj = nullptr;
  if (iid == nullptr)
    return kInvalidArgument;
  // FUnknown and IPluginBase answer with the IComponent pointer, so every identity query yields
  // the same address.
  if (FUnknown_iid.Is(iid) || IPluginBase_iid.Is(iid) || IComponent_iid.Is(iid))
    *obj = static_cast<IComponent *>(this);
  else if (IAudioProcessor_iid.Is(iid))
    *obj = static_cast<IAudioProcessor *>(this);
  else if (IEditController_iid.Is(iid))
    *obj = static_cast<IEditController *>(this);
  else if (IUnitInfo_iid.Is(iid))
    *obj = static_cast<IUnitInfo *>(this);
  else
    return kNoInterface;
  addRef();
  return kResultOk;
}

uint32 TVst3Plugin::addRef() { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

// acq_rel makes every earlier write visible to the thread that deletes. The count is returned from
// a local, since nothing of the object may be touched after delete.
uint32 TVst3Plugin::release() {
  const uint32 left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    // The module's teardown runs inside the same precision guard as its other calls.
    const nimbrel::TPrecisionGuard precision;
    delete this;
  }
  return left;
}

// --- IPluginBase ------------------------------------------------------------------------------

tresult TVst3Plugin::initialize(FUnknown *) { return kResultOk; }

tresult TVst3Plugin::terminate() {
  // Drops the host's handler; later AutomateParameter or restart calls then find none and send
  // nothing.
  if (IComponentHandler *h = handler_.exchange(nullptr))
    h->release();
  return kResultOk;
}

// --- IComponent ---------------------------------------------------------------------------------

// One object is component and controller: there is no controller class.
tresult TVst3Plugin::getControllerClassId(TUID classId) {
  // A zeroed id with kResultFalse answers that no separate controller class exists.
  if (classId != nullptr)
    std::memset(classId, 0, sizeof(TUID));
  return kResultFalse;
}

tresult TVst3Plugin::setIoMode(IoMode) { return kResultOk; }

int32 TVst3Plugin::getBusCount(MediaType type, BusDirection dir) {
  // Audio only: at most one input bus and one output bus, each present only when the module has
  // channels on that side.
  if (type != kAudio)
    return 0;
  if (dir == kInput)
    return inputs_ > 0 ? 1 : 0;
  if (dir == kOutput)
    return outputs_ > 0 ? 1 : 0;
  return 0;
}

tresult TVst3Plugin::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo &bus) {
  // getBusCount also screens out non-audio types and unknown directions.
  if (index != 0 || getBusCount(type, dir) == 0)
    return kInvalidArgument;
  std::memset(&bus, 0, sizeof bus);
  bus.mediaType = kAudio;
  bus.direction = dir;
  // The one bus carries all of the module's channels on its side.
  bus.channelCount = dir == kInput ? inputs_ : outputs_;
  CopyUtf16(dir == kInput ? "Input" : "Output", bus.name, 128);
  bus.busType = kMain;
  bus.flags = BusInfo::kDefaultActive;
  return kResultOk;
}

tresult TVst3Plugin::getRoutingInfo(RoutingInfo &, RoutingInfo &) { return kNotImplemented; }

tresult TVst3Plugin::activateBus(MediaType type, BusDirection dir, int32 index, TBool) {
  // Activation changes nothing; only the existence of bus 0 is checked.
  return index == 0 && getBusCount(type, dir) > 0 ? kResultOk : kInvalidArgument;
}

// fade_ 1 is fully dry and 0 fully wet; deactivation leaves it as it stands.
tresult TVst3Plugin::setActive(TBool state) {
  // A stream that starts anew starts where the switch stands, without a fade.
  if (state != 0)
    fade_ = bypass_.load() ? 1.0f : 0.0f;
  return kResultOk;
}

// The component's state, and the controller's too: both names of setState and
// getState meet here (the single object keeps one state). A controller state
// a host saved beside the component's holds the same record, so restoring it
// changes nothing more; an empty one is refused and changes nothing.
tresult TVst3Plugin::setState(IBStream *state) {
  if (state == nullptr)
    return kInvalidArgument;
  const nimbrel::TPrecisionGuard precision;
  std::optional<TVst3State> s;
  try {
    // An empty result from ReadState refuses the record before anything changes.
    s = ReadState(*state, parameters_, programs_);
  } catch (...) {
    return kOutOfMemory;
  }
  if (!s)
    return kResultFalse;
  // The thread is stored before the flag, so HostIsApplying on this thread sees both; the module's
  // notices during the apply are then neither sent back to the host as edits nor served as
  // restarts.
  applyingThread_.store(std::this_thread::get_id());
  applying_.store(true);
  try {
    // The program goes first, so the record's own values, applied after it, override the
    // program's.
    if (s->program != module_->CurrentProgram())
      module_->SelectProgram(s->program);
    for (std::int32_t i = 0; i < parameters_; ++i)
      ApplyModuleValue(i, s->values[static_cast<std::size_t>(i)]);
  } catch (...) {
  }
  // Bypass and the flag are set even when the module threw part way.
  bypass_.store(s->bypass);
  applying_.store(false);
  RefreshShown();
  // RefreshShown covers the module and program slots only, so the bypass slot is set by hand.
  normalized_[static_cast<std::size_t>(SlotOf(kBypassParamId))].store(s->bypass ? 1.0 : 0.0);
  return kResultOk;
}

tresult TVst3Plugin::getState(IBStream *state) {
  if (state == nullptr)
    return kInvalidArgument;
  try {
    TVst3State s;
    // The record holds the module's current values in its own units, not the normalized slots.
    s.program = module_->CurrentProgram();
    s.bypass = bypass_.load();
    for (std::int32_t i = 0; i < parameters_; ++i)
      s.values.push_back(module_->GetParameter(i));
    // A failing stream write answers kResultFalse; a throw, such as from push_back, answers
    // kOutOfMemory.
    return WriteState(*state, s) ? kResultOk : kResultFalse;
  } catch (...) {
    return kOutOfMemory;
  }
}

// --- IAudioProcessor -------------------------------------------------------------------------------

static SpeakerArrangement ArrangementOf(std::int32_t channels) {
  // Example: a module with three channels reports kEmpty, which is then the only arrangement
  // setBusArrangements accepts for that bus.
  return channels == 1 ? SpeakerArr::kMono : channels == 2 ? SpeakerArr::kStereo : SpeakerArr::kEmpty;
}

tresult TVst3Plugin::setBusArrangements(SpeakerArrangement *inputs, int32 numIns, SpeakerArrangement *outputs,
                                        int32 numOuts) {
  // Accepts exactly the plug-in's own layout: the same bus counts and, per bus, the one
  // arrangement ArrangementOf gives; anything else answers kResultFalse.
  if (numIns != getBusCount(kAudio, kInput) || numOuts != getBusCount(kAudio, kOutput))
    return kResultFalse;
  if (numIns > 0 && (inputs == nullptr || inputs[0] != ArrangementOf(inputs_)))
    return kResultFalse;
  if (numOuts > 0 && (outputs == nullptr || outputs[0] != ArrangementOf(outputs_)))
    return kResultFalse;
  return kResultTrue;
}

tresult TVst3Plugin::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement &arr) {
  if (index != 0 || getBusCount(kAudio, dir) == 0)
    return kInvalidArgument;
  arr = ArrangementOf(dir == kInput ? inputs_ : outputs_);
  return kResultOk;
}

tresult TVst3Plugin::canProcessSampleSize(int32 symbolicSampleSize) {
  // Only 32-bit samples; process refuses blocks of any other sample size.
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 TVst3Plugin::getLatencySamples() {
  // A negative delay reported by the module is answered as 0.
  return static_cast<uint32>(std::max<std::int32_t>(module_->Settings().InitialDelay, 0));
}

uint32 TVst3Plugin::getTailSamples() {
  return static_cast<uint32>(std::max<std::int32_t>(module_->Settings().TailSize, 0));
}

tresult TVst3Plugin::setupProcessing(ProcessSetup &setup) {
  // The negated test catches a NaN rate as well as zero and negative rates.
  if (setup.symbolicSampleSize != kSample32 || !(setup.sampleRate > 0.0) || !std::isfinite(setup.sampleRate) ||
      setup.maxSamplesPerBlock <= 0)
    return kResultFalse;
  const nimbrel::TPrecisionGuard precision;
  try {
    if (!module_->SetSampleRate(static_cast<float>(setup.sampleRate)))
      return kResultFalse;
    // The module never hears of blocks above kMaxBlock; process cuts a longer host block into
    // pieces no larger than capacity_.
    module_->SetBlockSize(std::min(setup.maxSamplesPerBlock, kMaxBlock));
    // Buffers only grow; a smaller block keeps the larger allocation.
    if (setup.maxSamplesPerBlock > capacity_ && capacity_ < kMaxBlock)
      Allocate(setup.maxSamplesPerBlock);
  } catch (...) {
    return kOutOfMemory;
  }
  return kResultOk;
}

void TVst3Plugin::Allocate(std::int32_t frames) {
  // Example: a request of 0 gives capacity 1, and one above kMaxBlock gives kMaxBlock.
  capacity_ = std::clamp(frames, 1, kMaxBlock);
  const auto n = static_cast<std::size_t>(capacity_);
  // dry_ covers as many channels as either side has, since RunPiece copies one per output;
  // silence_ stands in for absent inputs.
  dry_.assign(static_cast<std::size_t>(std::max(inputs_, outputs_)), std::vector<float>(n, 0.0f));
  wet_.assign(static_cast<std::size_t>(outputs_), std::vector<float>(n, 0.0f));
  silence_.assign(n, 0.0f);
}

tresult TVst3Plugin::setProcessing(TBool state) {
  // While true, setParamNormalized only records values and leaves applying them to the queues of
  // process.
  processing_.store(state != 0);
  return kResultOk;
}

bool TVst3Plugin::OnAudioThread() const {
  // True only inside process and on the thread running it; the flag is read first with acquire,
  // pairing with the release in process.
  return inProcess_.load(std::memory_order_acquire) &&
         audioThread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

bool TVst3Plugin::HostIsApplying() const {
  // True only on the thread inside setState or setParamNormalized while it applies values.
  return applying_.load(std::memory_order_acquire) &&
         applyingThread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

tresult TVst3Plugin::process(ProcessData &data) {
  if (data.symbolicSampleSize != kSample32)
    return kInvalidArgument;
  // The thread is stored before the release store of the flag, so OnAudioThread finds a current
  // id.
  audioThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  inProcess_.store(true, std::memory_order_release);
  // TLeave clears the flag on every return path below.
  struct TLeave {
    std::atomic<bool> &flag;
    ~TLeave() { flag.store(false, std::memory_order_release); }
  } leave{inProcess_};
  module_->NoteAudioThread();

  // The block's queues, each at its first point.
  cursorCount_ = 0;
  // -1 marks that no program was applied in this block, so ReportProgramValues adds nothing.
  programAppliedAt_ = -1;
  // The last frame caps a program point's reported offset; a zero-length block gives 0.
  lastFrame_ = std::max<std::int32_t>(data.numSamples - 1, 0);
  if (IParameterChanges *changes = data.inputParameterChanges) {
    const int32 queues = changes->getParameterCount();
    // Queues past kMaxQueues are left out. A queue is skipped when its id maps to no slot, it has
    // no points, or its first point cannot be read; negative offsets count as 0.
    for (int32 q = 0; q < queues && cursorCount_ < kMaxQueues; ++q) {
      IParamValueQueue *queue = changes->getParameterData(q);
      if (queue == nullptr)
        continue;
      const std::int32_t slot = SlotOf(queue->getParameterId());
      const int32 count = queue->getPointCount();
      int32 offset = 0;
      double value = 0.0;
      if (slot < 0 || count <= 0 || queue->getPoint(0, offset, value) != kResultOk)
        continue;
      // A cursor holds its queue, slot, current point index and point count, and the current
      // point's offset and value.
      cursors_[cursorCount_++] = {queue, slot, 0, count, std::max(offset, 0), value};
    }
  }

  const std::int32_t frames = data.numSamples;
  // Audio needs frames, a first output bus with 32-bit buffers, and output channels in the module.
  const bool audio = frames > 0 && data.numOutputs > 0 && data.outputs != nullptr &&
                     data.outputs[0].channelBuffers32 != nullptr && outputs_ > 0;
  if (!audio) {
    // No audio to make (a parameter flush, or nothing sound to write to): the
    // changes still take effect.
    ApplyPointsUpTo(INT32_MAX);
    ReportProgramValues(data.outputParameterChanges);
    return kResultOk;
  }

  AudioBusBuffers &out = data.outputs[0];
  // Module channels beyond the host's channel count get null, which RunPiece sends to scratch
  // buffers.
  for (std::int32_t c = 0; c < outputs_; ++c)
    outBase_[static_cast<std::size_t>(c)] = c < out.numChannels ? out.channelBuffers32[c] : nullptr;
  const AudioBusBuffers *in = data.numInputs > 0 ? data.inputs : nullptr;
  for (std::int32_t c = 0; c < inputs_; ++c) {
    // A channel flagged silent is read from silence_ instead of the host's buffer; channels 64 and
    // up have no flag bit and are always read. Example: silenceFlags 0b10 on a stereo input gives
    // channel 1 zeros.
    const bool present = in != nullptr && in->channelBuffers32 != nullptr && c < in->numChannels &&
                         (c >= 64 || ((in->silenceFlags >> c) & 1) == 0);
    inBase_[static_cast<std::size_t>(c)] = present ? in->channelBuffers32[c] : nullptr;
  }

  // The block is cut at each pending point's offset and at capacity_. Example: 512 frames, points
  // at 0 and 100, capacity 256 give pieces of 100, 256 and 156 frames; the point at 0 applies
  // before the first piece and the one at 100 before the second. After ApplyPointsUpTo(at), every
  // pending offset lies beyond at, so each piece has at least one frame.
  for (std::int32_t at = 0; at < frames;) {
    ApplyPointsUpTo(at);
    std::int32_t next = frames;
    for (std::int32_t q = 0; q < cursorCount_; ++q)
      if (cursors_[q].point < cursors_[q].count)
        next = std::min(next, cursors_[q].offset);
    const std::int32_t n = std::min(next - at, capacity_);
    RunPiece(at, n);
    at += n;
  }
  ApplyPointsUpTo(INT32_MAX); // points at or beyond the block's end
  ReportProgramValues(data.outputParameterChanges);

  // A bit is set for each output channel below 64 whose frames are all exactly 0; channels the
  // host gave no buffer for stay unflagged.
  uint64 silent = 0;
  for (std::int32_t c = 0; c < outputs_ && c < out.numChannels && c < 64; ++c) {
    const float *samples = outBase_[static_cast<std::size_t>(c)];
    if (samples == nullptr)
      continue;
    bool zero = true;
    for (std::int32_t i = 0; i < frames && zero; ++i)
      zero = samples[i] == 0.0f;
    if (zero)
      silent |= uint64{1} << c;
  }
  out.silenceFlags = silent;
  return kResultOk;
}

// A program applied in this block changes the parameters' values: the host
// hears them as the processor's own changes, at the program's offset (its
// controls and automation follow; no host call but into its own queues). The
// values are the program's stored ones, which the selection ends with even
// when another thread applying at this moment finishes it (the module's
// current values may not show them yet, and a host that took those up would
// send the old values back).
void TVst3Plugin::ReportProgramValues(IParameterChanges *changes) {
  if (programAppliedAt_ < 0 || changes == nullptr)
    return;
  // The slots take the selected program's stored values, and each module parameter gets one point
  // at the program's offset; the program and bypass slots are not reported.
  ShowProgram(programApplied_);
  for (std::int32_t i = 0; i < parameters_; ++i) {
    const double value = normalized_[static_cast<std::size_t>(i)].load(std::memory_order_relaxed);
    int32 queueIndex = 0, pointIndex = 0;
    if (IParamValueQueue *queue = changes->addParameterData(static_cast<ParamID>(i), queueIndex))
      queue->addPoint(programAppliedAt_, value, pointIndex);
  }
}

// The points in the order of their offsets. At one offset the parameters'
// points come first and a program change last: a program applies whole, and
// the values a host sends at that same offset (hosts send their controls as
// they stand) do not break it up.
void TVst3Plugin::ApplyPointsUpTo(std::int32_t frame) {
  for (;;) {
    // Each pass finds the earliest pending offset within reach and applies every point at it, so
    // points at one offset apply together. A pass always moves at least one cursor, so the loop
    // ends. Example: with parameter 2 and program 3 both at offset 64, parameter 2 applies first,
    // then program 3 sets all values.
    std::int32_t at = INT32_MAX;
    for (std::int32_t q = 0; q < cursorCount_; ++q)
      if (cursors_[q].point < cursors_[q].count && cursors_[q].offset <= frame)
        at = std::min(at, cursors_[q].offset);
    if (at == INT32_MAX)
      return;
    for (const bool programs : {false, true})
      for (std::int32_t q = 0; q < cursorCount_; ++q) {
        TCursor &c = cursors_[q];
        // The first pass takes the module and bypass cursors, the second the program cursor.
        if ((hasProgramParam_ && c.slot == parameters_) != programs)
          continue;
        while (c.point < c.count && c.offset == at)
          ApplyPoint(c);
      }
  }
}

// Applies the cursor's point and moves it on to the next.
void TVst3Plugin::ApplyPoint(TCursor &c) {
  const double v = c.value;
  // A non-finite value is skipped, yet the cursor still moves on to its next point.
  if (std::isfinite(v)) {
    const double value = Clamp01(v);
    const TKind kind = c.slot < parameters_                          ? TKind::kModule
                       : (hasProgramParam_ && c.slot == parameters_) ? TKind::kProgram
                                                                     : TKind::kBypass;
    // The slot shows the clamped value before the module hears it.
    normalized_[static_cast<std::size_t>(c.slot)].store(value, std::memory_order_relaxed);
    if (kind == TKind::kModule) {
      ApplyModuleValue(c.slot, UnitsOf(c.slot, value));
    } else if (kind == TKind::kProgram) {
      programApplied_ = ProgramOf(value);
      ApplyProgram(programApplied_);
      // Clamped to the last frame, so the points reported for this program fall inside the block.
      programAppliedAt_ = std::min(c.offset, lastFrame_);
    } else {
      // Bypass switches at one half; RunPiece fades toward the new state.
      bypass_.store(value >= 0.5, std::memory_order_relaxed);
    }
  }
  if (++c.point < c.count) {
    int32 offset = 0;
    double value = 0.0;
    if (c.queue->getPoint(c.point, offset, value) != kResultOk) {
      c.count = c.point; // a queue that fails is done
      return;
    }
    // Negative offsets count as 0, as for the first point.
    c.offset = std::max(offset, 0);
    c.value = value;
  }
}

void TVst3Plugin::RunPiece(std::int32_t at, std::int32_t frames) {
  const auto n = static_cast<std::size_t>(frames);
  // Pointers move on by the piece's start. Absent inputs read silence_, and outputs the host gave
  // no buffer for go to wet_ scratch that is not heard.
  for (std::size_t c = 0; c < inPiece_.size(); ++c)
    inPiece_[c] = inBase_[c] != nullptr ? inBase_[c] + at : silence_.data();
  for (std::size_t c = 0; c < outPiece_.size(); ++c) {
    wetPiece_[c] = wet_[c].data();
    outPiece_[c] = outBase_[c] != nullptr ? outBase_[c] + at : wet_[c].data();
  }
  // The module's Process takes input pointers as non-const.
  float **ins = const_cast<float **>(inPiece_.data());
  const bool bypass = bypass_.load(std::memory_order_relaxed);
  // Fully wet and not bypassed: the module writes straight into the outputs, with no copy.
  if (fade_ == 0.0f && !bypass) {
    module_->Process(ins, outPiece_.data(), frames, true);
    return;
  }
  // The dry signal first: the outputs may be the very inputs.
  for (std::size_t c = 0; c < outPiece_.size(); ++c) {
    // Output channels without a matching input take silence as their dry signal.
    const float *source = c < inPiece_.size() ? inPiece_[c] : silence_.data();
    std::memcpy(dry_[c].data(), source, n * sizeof(float));
  }
  // Fully dry and bypassed: the outputs get the dry copy made above.
  if (fade_ == 1.0f && bypass) {
    module_->Process(ins, wetPiece_.data(), frames, true); // kept running, not heard
    for (std::size_t c = 0; c < outPiece_.size(); ++c)
      std::memcpy(outPiece_[c], dry_[c].data(), n * sizeof(float));
    return;
  }
  // Otherwise a crossfade: the module writes the outputs, then each frame mixes in the dry signal
  // by the fade.
  module_->Process(ins, outPiece_.data(), frames, true);
  // The fade moves by 1/kBypassFadeFrames per frame, up when bypassed and down otherwise, and
  // steps before the first frame is mixed. Example: starting from 0 with F fade frames, frame i
  // gets (i + 1)/F until the fade holds at 1.
  const float step = (bypass ? 1.0f : -1.0f) / static_cast<float>(kBypassFadeFrames);
  float fade = fade_;
  for (std::size_t i = 0; i < n; ++i) {
    fade = std::clamp(fade + step, 0.0f, 1.0f);
    for (std::size_t c = 0; c < outPiece_.size(); ++c)
      outPiece_[c][i] = outPiece_[c][i] * (1.0f - fade) + dry_[c][i] * fade; // exact at either end
  }
  // Kept across pieces and blocks, so a switch made mid-fade turns back from where the fade
  // stands.
  fade_ = fade;
}

// --- Parameters -------------------------------------------------------------------------------------

TVst3Plugin::TKind TVst3Plugin::KindOf(ParamID id) const {
  // Module indices are tested first, so any id below the parameter count is a module parameter;
  // the program id counts only when there is a program parameter.
  if (id < static_cast<ParamID>(parameters_))
    return TKind::kModule;
  if (id == kProgramParamId && hasProgramParam_)
    return TKind::kProgram;
  if (id == kBypassParamId)
    return TKind::kBypass;
  return TKind::kNone;
}

std::int32_t TVst3Plugin::SlotOf(ParamID id) const {
  // Maps an id to its slot, or -1 when unknown. Example: with 10 parameters and a program
  // parameter, the program is slot 10 and bypass is slot 11; without one, bypass is slot 10.
  switch (KindOf(id)) {
  case TKind::kModule:
    return static_cast<std::int32_t>(id);
  case TKind::kProgram:
    return parameters_;
  case TKind::kBypass:
    return parameters_ + (hasProgramParam_ ? 1 : 0);
  default:
    return -1;
  }
}

const TParameterSteps *TVst3Plugin::StepsOf(std::int32_t index) const {
  // The first entry for the index wins; null means the parameter has no steps declared.
  for (std::size_t i = 0; i < edition_.stepsCount; ++i)
    if (edition_.steps[i].index == index)
      return &edition_.steps[i];
  return nullptr;
}

float TVst3Plugin::UnitsOf(std::int32_t index, double normalized) const {
  const plugin::TParameterProperties &p = module_->ParameterProperties(index);
  const nimbrel::extended v = static_cast<nimbrel::extended>(Clamp01(normalized));
  // Worked in extended precision and rounded to float once. Example: Min -12, Max 12, normalized
  // 0.25 gives -12 + 0.25 * 24 = -6.
  return static_cast<float>(static_cast<nimbrel::extended>(p.Min) +
                            v * (static_cast<nimbrel::extended>(p.Max) - static_cast<nimbrel::extended>(p.Min)));
}

double TVst3Plugin::NormalizedOf(std::int32_t index, float units) const {
  const plugin::TParameterProperties &p = module_->ParameterProperties(index);
  // A zero range or a non-finite value gives 0, avoiding a division by zero.
  if (p.Max == p.Min || !std::isfinite(units))
    return 0.0;
  const nimbrel::extended range = static_cast<nimbrel::extended>(p.Max) - static_cast<nimbrel::extended>(p.Min);
  // Example: Min -12, Max 12, units 6 gives (6 + 12) / 24 = 0.75, then clamped to [0, 1].
  return Clamp01(static_cast<double>((static_cast<nimbrel::extended>(units) - p.Min) / range));
}

std::int32_t TVst3Plugin::ProgramOf(double normalized) const {
  if (programs_ <= 1)
    return 0;
  // Rounds to the nearest program. Example: with 5 programs, 0.6 gives 0.6 * 4 + 0.5 = 2.9, floor
  // 2; 0.63 gives 3.02, so 3.
  const double p = std::floor(Clamp01(normalized) * (programs_ - 1) + 0.5);
  return std::clamp(static_cast<std::int32_t>(p), 0, programs_ - 1);
}

void TVst3Plugin::ApplyModuleValue(std::int32_t index, float units) {
  // Compared bit for bit, so 0.0 and -0.0 count as different and an identical NaN as equal.
  if (std::bit_cast<std::uint32_t>(units) == std::bit_cast<std::uint32_t>(module_->GetParameter(index)))
    return; // the module holds it already (the echo of its editor's change)
  const nimbrel::TPrecisionGuard precision;
  // A throw from the module is swallowed, so callers, process among them, carry on.
  try {
    module_->SetParameterFromHost(index, units);
  } catch (...) {
  }
}

void TVst3Plugin::ApplyProgram(std::int32_t program) {
  const nimbrel::TPrecisionGuard precision;
  try {
    if (program != module_->CurrentProgram())
      module_->SelectProgram(program);
  } catch (...) {
  }
  // Read back after the selection, so the slots show the program's values as the module now holds
  // them.
  RefreshShown();
}

void TVst3Plugin::ShowProgram(std::int32_t program) {
  // The program's stored values, not the module's current ones.
  for (std::int32_t i = 0; i < parameters_; ++i)
    normalized_[static_cast<std::size_t>(i)].store(NormalizedOf(i, module_->ProgramValue(program, i)),
                                                   std::memory_order_relaxed);
}

void TVst3Plugin::RefreshShown() {
  for (std::int32_t i = 0; i < parameters_; ++i)
    normalized_[static_cast<std::size_t>(i)].store(NormalizedOf(i, module_->GetParameter(i)),
                                                   std::memory_order_relaxed);
  // Example: with 5 programs and current program 3, 3 / 4 = 0.75, which ProgramOf maps back to 3;
  // a negative current program shows as 0.
  if (hasProgramParam_)
    normalized_[static_cast<std::size_t>(parameters_)].store(
        static_cast<double>(std::max(module_->CurrentProgram(), 0)) / (programs_ - 1), std::memory_order_relaxed);
}

// Module parameters, then the program parameter when there is one, then bypass, in the order of
// the slots.
int32 TVst3Plugin::getParameterCount() { return parameters_ + (hasProgramParam_ ? 1 : 0) + 1; }

tresult TVst3Plugin::getParameterInfo(int32 paramIndex, ParameterInfo &info) {
  if (paramIndex < 0 || paramIndex >= getParameterCount())
    return kInvalidArgument;
  std::memset(&info, 0, sizeof info);
  info.unitId = kRootUnitId;
  // Positions match slots, so the default is the value held when the object was made.
  info.defaultNormalizedValue = defaults_[static_cast<std::size_t>(paramIndex)];
  if (paramIndex < parameters_) {
    const plugin::TParameterProperties &p = module_->ParameterProperties(paramIndex);
    info.id = static_cast<ParamID>(paramIndex);
    CopyUtf16(p.DisplayName, info.title, 128);
    CopyUtf16(p.DisplayName, info.shortTitle, 128);
    CopyUtf16(p.Units, info.units, 128);
    // Without an entry, stepCount stays 0, a continuous parameter; only an entry marks a list.
    if (const TParameterSteps *steps = StepsOf(paramIndex)) {
      info.stepCount = steps->stepCount;
      if (steps->list)
        info.flags |= ParameterInfo::kIsList;
    }
    if (p.CanBeAutomated)
      info.flags |= ParameterInfo::kCanAutomate;
  } else if (hasProgramParam_ && paramIndex == parameters_) {
    info.id = kProgramParamId;
    CopyUtf16("Program", info.title, 128);
    CopyUtf16("Program", info.shortTitle, 128);
    // One step fewer than there are programs: 5 programs give 4 steps.
    info.stepCount = programs_ - 1;
    info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
  } else {
    info.id = kBypassParamId;
    CopyUtf16("Bypass", info.title, 128);
    CopyUtf16("Bypass", info.shortTitle, 128);
    info.stepCount = 1;
    info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
  }
  return kResultOk;
}

std::string TVst3Plugin::DisplayOf(std::int32_t index, float units) {
  // The module's own text when asked for the value it holds; a module without a custom display
  // gets FloatToText.
  if (std::bit_cast<std::uint32_t>(units) == std::bit_cast<std::uint32_t>(module_->GetParameter(index)))
    return module_->ParameterDisplay(index);
  if (!module_->ParameterProperties(index).OnCustomParameterDisplay)
    return plugin::FloatToText(units);
  // Another value's text from a module of our own that nothing else touches.
  std::lock_guard<std::mutex> lock(uiLock_);
  // Made on first need; uiLock_ keeps two callers from setting and reading it at once. When it
  // cannot be made, the number text is used.
  if (!probe_)
    probe_ = edition_.createModule();
  if (!probe_)
    return plugin::FloatToText(units);
  probe_->SetParameterFromHost(index, units);
  return probe_->ParameterDisplay(index);
}

tresult TVst3Plugin::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
  // A null buffer or a non-finite value is refused; module throws answer kInternalError.
  if (string == nullptr || !std::isfinite(valueNormalized))
    return kInvalidArgument;
  const nimbrel::TPrecisionGuard precision;
  try {
    switch (KindOf(id)) {
    case TKind::kModule: {
      const auto index = static_cast<std::int32_t>(id);
      CopyUtf16(DisplayOf(index, UnitsOf(index, valueNormalized)), string, 128);
      return kResultOk;
    }
    case TKind::kProgram:
      // The name of the program the value rounds to.
      CopyUtf16(module_->ProgramName(ProgramOf(valueNormalized)), string, 128);
      return kResultOk;
    case TKind::kBypass:
      CopyUtf16(valueNormalized >= 0.5 ? kBypassOn : kBypassOff, string, 128);
      return kResultOk;
    default:
      return kInvalidArgument;
    }
  } catch (...) {
    return kInternalError;
  }
}

tresult TVst3Plugin::getParamValueByString(ParamID id, TChar *string, ParamValue &valueNormalized) {
  if (string == nullptr)
    return kInvalidArgument;
  const nimbrel::TPrecisionGuard precision;
  try {
    const std::string text = FromUtf16(string, 128);
    switch (KindOf(id)) {
    case TKind::kModule: {
      const auto index = static_cast<std::int32_t>(id);
      const plugin::TParameterProperties &p = module_->ParameterProperties(index);
      // A named step by its name ...
      if (const TParameterSteps *steps = StepsOf(index); steps != nullptr && steps->list) {
        // Each step s is tried as units Min + s, from 0 to stepCount inclusive. Example: Min 0
        // with 2 steps tries 0, 1 and 2; the first value whose text matches wins.
        for (std::int32_t s = 0; s <= steps->stepCount; ++s) {
          const float units = p.Min + static_cast<float>(s);
          if (DisplayOf(index, units) == text) {
            valueNormalized = NormalizedOf(index, units);
            return kResultOk;
          }
        }
      }
      // ... else a number, as the core reads typed values.
      float units = 0.0f;
      if (!plugin::TextToFloat(text, units))
        return kResultFalse;
      // Clamped to the range whichever of Min and Max is larger, before normalizing.
      valueNormalized = NormalizedOf(index, std::clamp(units, std::min(p.Min, p.Max), std::max(p.Min, p.Max)));
      return kResultOk;
    }
    case TKind::kProgram:
      // An exact name match is needed, and the first of duplicate names wins; kProgram only arises
      // with two or more programs, so the division never meets zero.
      for (std::int32_t program = 0; program < programs_; ++program) {
        if (module_->ProgramName(program) == text) {
          valueNormalized = static_cast<double>(program) / (programs_ - 1);
          return kResultOk;
        }
      }
      return kResultFalse;
    case TKind::kBypass:
      if (text == kBypassOn || text == "1") {
        valueNormalized = 1.0;
        return kResultOk;
      }
      if (text == kBypassOff || text == "0") {
        valueNormalized = 0.0;
        return kResultOk;
      }
      return kResultFalse;
    default:
      return kInvalidArgument;
    }
  } catch (...) {
    return kInternalError;
  }
}

ParamValue TVst3Plugin::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
  switch (KindOf(id)) {
  case TKind::kModule: {
    const plugin::TParameterProperties &p = module_->ParameterProperties(static_cast<std::int32_t>(id));
    // Example: Min 0, Max 100, normalized 0.3 gives 30.
    return p.Min + Clamp01(valueNormalized) * (static_cast<double>(p.Max) - p.Min);
  }
  case TKind::kProgram:
    // A program's plain value is its index.
    return ProgramOf(valueNormalized);
  case TKind::kBypass:
    return Clamp01(valueNormalized) >= 0.5 ? 1.0 : 0.0;
  default:
    return 0.0;
  }
}

ParamValue TVst3Plugin::plainParamToNormalized(ParamID id, ParamValue plainValue) {
  if (!std::isfinite(plainValue))
    return 0.0;
  switch (KindOf(id)) {
  case TKind::kModule: {
    const plugin::TParameterProperties &p = module_->ParameterProperties(static_cast<std::int32_t>(id));
    if (p.Max == p.Min)
      return 0.0;
    return Clamp01((plainValue - p.Min) / (static_cast<double>(p.Max) - p.Min));
  }
  case TKind::kProgram:
    // Rounds the plain value to a program index. Example: with 5 programs, 2.6 gives floor(3.1) =
    // 3, and 3 / 4 = 0.75.
    return programs_ > 1 ? Clamp01(std::floor(plainValue + 0.5) / (programs_ - 1)) : 0.0;
  case TKind::kBypass:
    return plainValue >= 0.5 ? 1.0 : 0.0;
  default:
    return 0.0;
  }
}

ParamValue TVst3Plugin::getParamNormalized(ParamID id) {
  const std::int32_t slot = SlotOf(id);
  // An unknown id reads as 0.
  return slot < 0 ? 0.0 : normalized_[static_cast<std::size_t>(slot)].load(std::memory_order_relaxed);
}

tresult TVst3Plugin::setParamNormalized(ParamID id, ParamValue value) {
  const std::int32_t slot = SlotOf(id);
  if (slot < 0 || !std::isfinite(value))
    return kInvalidArgument;
  value = Clamp01(value);
  // Stored first, so the host reads its own value back at once, whether the value applies now or
  // from the next block's queues.
  normalized_[static_cast<std::size_t>(slot)].store(value, std::memory_order_relaxed);
  // While the host processes, the change comes with the next block's queues.
  // A program chosen here meanwhile (a host's preset menu) shows its values at
  // once, the ones the processor will apply; the processor tells the host the
  // values it applied in the block's output changes (no restart asked for
  // from inside the host's call: a host may hold a lock of its own there).
  if (processing_.load()) {
    // The module slots take the program's stored values; the module itself changes only when the
    // queues deliver the program.
    if (KindOf(id) == TKind::kProgram)
      ShowProgram(ProgramOf(value));
    return kResultOk;
  }
  // Outside processing the value applies at once, with this thread marked as applying so the
  // module's notices are not sent back as edits.
  applyingThread_.store(std::this_thread::get_id());
  applying_.store(true);
  switch (KindOf(id)) {
  case TKind::kModule:
    ApplyModuleValue(slot, UnitsOf(slot, value));
    break;
  case TKind::kProgram:
    ApplyProgram(ProgramOf(value));
    break;
  // Only bypass reaches here, since an unknown id returned above.
  default:
    bypass_.store(value >= 0.5);
    break;
  }
  applying_.store(false);
  ServeUiThread(); // a program's values: the host reads them again
  return kResultOk;
}

tresult TVst3Plugin::setComponentHandler(IComponentHandler *handler) {
  // The new handler gains its reference before the old one loses one, so passing the same handler
  // again cannot free it.
  if (handler != nullptr)
    handler->addRef();
  if (IComponentHandler *old = handler_.exchange(handler))
    old->release();
  return kResultOk;
}

// The component's state reaches the module through setState; what the
// controller shows is read from the module, so there is nothing to do here.
tresult TVst3Plugin::setComponentState(IBStream *state) { return state != nullptr ? kResultOk : kInvalidArgument; }

// --- The editor's notices ----------------------------------------------------------------------------

void TVst3Plugin::AutomateParameter(std::int32_t index, float) {
  // Only module parameters are reported; other indices are dropped.
  if (index < 0 || index >= parameters_)
    return;
  // The module's value itself, in double precision (the float the core hands
  // over cannot carry every value back).
  const double value = NormalizedOf(index, module_->GetParameter(index));
  normalized_[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
  if (OnAudioThread() || HostIsApplying())
    return; // the host's own change
  IComponentHandler *h = handler_.load();
  if (h == nullptr)
    return;
  const auto id = static_cast<ParamID>(index);
  // beginEdit, performEdit and endEdit bracket the single change as one gesture for the host.
  h->beginEdit(id);
  h->performEdit(id, value);
  h->endEdit(id);
}

void TVst3Plugin::UpdateDisplay() {
  // The request is always recorded. From the audio thread or during a host apply it waits for the
  // next ServeUiThread call, such as the one ending setParamNormalized.
  restartPending_.store(true);
  if (!OnAudioThread() && !HostIsApplying())
    ServeUiThread();
}

void TVst3Plugin::ServeUiThread() {
  // The exchange turns any number of requests into one restart; the slots are refreshed first so
  // the host reads the new values.
  if (!restartPending_.exchange(false))
    return;
  RefreshShown();
  if (IComponentHandler *h = handler_.load())
    h->restartComponent(kParamValuesChanged);
}

// --- The view --------------------------------------------------------------------------------------------

IPlugView *TVst3Plugin::createView(FIDString name) {
  // Only the editor view type, and only when the module has an editor.
  if (name == nullptr || std::strcmp(name, kEditorViewType) != 0 || !module_->HasEditor())
    return nullptr;
  // One view at a time: the module has one editor.
  if (viewOpen_.exchange(true))
    return nullptr;
  try {
    // The view is kept so ResizeEditor can reach its frame.
    view_ = new TVst3View(*this);
    return view_;
  } catch (...) {
    viewOpen_.store(false);
    return nullptr;
  }
}

void TVst3Plugin::ViewClosed() {
  // Clearing the view makes ResizeEditor find no frame and lets createView open another.
  view_ = nullptr;
  viewOpen_.store(false);
}

void TVst3Plugin::SetEditorScale(double scale) {
  {
    const std::lock_guard<std::mutex> lock(uiLock_);
    editorWidth_ = editorHeight_ = 0; // measured again at the new scale
  }
  const nimbrel::TPrecisionGuard precision;
  // The module hears the scale outside uiLock_, which ResizeEditor and EditorSize take for
  // themselves.
  module_->SetEditorScale(scale);
}

// The open editor took a new size (a new scale): the view's frame resizes the
// host's window; the size the view reports is the new one from now on.
bool TVst3Plugin::ResizeEditor(std::int32_t width, std::int32_t height) {
  {
    const std::lock_guard<std::mutex> lock(uiLock_);
    editorWidth_ = width;
    editorHeight_ = height;
  }
  // The size is recorded even when no frame can resize.
  IPlugFrame *frame = view_ != nullptr ? view_->Frame() : nullptr;
  if (frame == nullptr)
    return false;
  ViewRect size{0, 0, width, height};
  return frame->resizeView(view_, &size) == kResultOk;
}

bool TVst3Plugin::EditorSize(int &width, int &height) {
  const nimbrel::TPrecisionGuard precision;
  std::lock_guard<std::mutex> lock(uiLock_);
  // Zero or negative cached sizes mean the editor has not been measured yet.
  if (editorWidth_ <= 0 || editorHeight_ <= 0) {
    int w = 0, h = 0;
    if (!module_->EditorSize(w, h)) {
      // Not open yet: measured once on the headless backend.
      module_->SelectHeadless();
      if (!module_->OpenEditor(nullptr))
        return false;
      const bool sized = module_->EditorSize(w, h);
      module_->CloseEditor();
      // On failure, width and height are left as they were.
      if (!sized)
        return false;
    }
    editorWidth_ = w;
    editorHeight_ = h;
  }
  width = editorWidth_;
  height = editorHeight_;
  return true;
}

// --- IUnitInfo -----------------------------------------------------------------------------------------

int32 TVst3Plugin::getUnitCount() { return 1; }

tresult TVst3Plugin::getUnitInfo(int32 unitIndex, UnitInfo &info) {
  if (unitIndex != 0)
    return kInvalidArgument;
  std::memset(&info, 0, sizeof info);
  info.id = kRootUnitId;
  info.parentUnitId = kNoParentUnitId;
  CopyUtf16("Root", info.name, 128);
  // The unit names the program list only when there is a program parameter.
  info.programListId = hasProgramParam_ ? kProgramListId : kNoProgramListId;
  return kResultOk;
}

int32 TVst3Plugin::getProgramListCount() { return hasProgramParam_ ? 1 : 0; }

tresult TVst3Plugin::getProgramListInfo(int32 listIndex, ProgramListInfo &info) {
  if (listIndex != 0 || !hasProgramParam_)
    return kInvalidArgument;
  std::memset(&info, 0, sizeof info);
  info.id = kProgramListId;
  CopyUtf16("Programs", info.name, 128);
  info.programCount = programs_;
  return kResultOk;
}

tresult TVst3Plugin::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
  // Program names exist only for the one list and for an index within the programs.
  if (!hasProgramParam_ || listId != kProgramListId || programIndex < 0 || programIndex >= programs_ ||
      name == nullptr)
    return kInvalidArgument;
  try {
    CopyUtf16(module_->ProgramName(programIndex), name, 128);
  } catch (...) {
    return kInternalError;
  }
  return kResultOk;
}

// No program attributes or pitch names exist.
tresult TVst3Plugin::getProgramInfo(ProgramListID, int32, CString, String128) { return kResultFalse; }
tresult TVst3Plugin::hasProgramPitchNames(ProgramListID, int32) { return kResultFalse; }
tresult TVst3Plugin::getProgramPitchName(ProgramListID, int32, int16, String128) { return kResultFalse; }
UnitID TVst3Plugin::getSelectedUnit() { return kRootUnitId; }
tresult TVst3Plugin::selectUnit(UnitID unitId) { return unitId == kRootUnitId ? kResultOk : kInvalidArgument; }

tresult TVst3Plugin::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32, UnitID &unitId) {
  if (busIndex != 0 || getBusCount(type, dir) == 0)
    return kInvalidArgument;
  unitId = kRootUnitId;
  return kResultOk;
}

// Programs are chosen through the program parameter; no program data is loaded through the unit.
tresult TVst3Plugin::setUnitProgramData(int32, int32, IBStream *) { return kNotImplemented; }

} // namespace nimbrel::vst3
