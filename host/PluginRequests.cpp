// The typed wrappers around the dispatcher and the audio entries.
#include <array>
#include <cstring>

#include "host/HostLibrary.h"

namespace nimbrel::host {

namespace {

// Texts come back through a buffer far larger than any size the interface
// names, zeroed first and terminated at its end whatever the plug-in wrote.
constexpr std::size_t kTextBuffer = 1024;

std::string Terminated(std::array<char, kTextBuffer> &buf) {
  // Forcing the last byte to zero makes the string constructor stop inside the buffer, even when
  // the plug-in filled all 1024 bytes. The result is at most 1023 characters, up to the first
  // zero.
  buf.back() = '\0';
  return std::string(buf.data());
}

} // namespace

// ---- TChannelBuffers -----------------------------------------------------

TChannelBuffers::TChannelBuffers(int channels, int frames) : frames_(frames < 0 ? 0 : frames) {
  // Negative counts become zero, and each channel holds frames_ zeros; (2, 512) gives two channels
  // of 512 samples each.
  data_.assign(static_cast<std::size_t>(channels < 0 ? 0 : channels),
               std::vector<float>(static_cast<std::size_t>(frames_), 0.0f));
  Repoint();
}

// The copied vectors own new storage, so the pointer array is rebuilt. Copying it would leave
// pointers into the other object's samples.
TChannelBuffers::TChannelBuffers(const TChannelBuffers &other) : frames_(other.frames_), data_(other.data_) {
  Repoint();
}

TChannelBuffers &TChannelBuffers::operator=(const TChannelBuffers &other) {
  if (this != &other) {
    frames_ = other.frames_;
    data_ = other.data_;
    Repoint();
  }
  return *this;
}

// Moves keep this array valid, since moving the outer vector keeps each channel's storage in
// place. Every copy or fill of data_ must be followed by this call.
void TChannelBuffers::Repoint() {
  pointers_.clear();
  for (auto &c : data_)
    pointers_.push_back(c.data());
}

// Samples are zeroed while sizes and pointers stay unchanged, so Pointers() remains valid.
void TChannelBuffers::Clear() {
  for (auto &c : data_)
    std::fill(c.begin(), c.end(), 0.0f);
}

// ---- Lifecycle ------------------------------------------------------------

void TPlugin::SetSampleRate(float rate) { Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate); }
// The frame count travels in the dispatcher's value argument; the rate setters use opt.
void TPlugin::SetBlockSize(vst2::VstInt32 frames) { Dispatch(vst2::effSetBlockSize, 0, frames); }
// effMainsChanged carries 1 to resume and 0 to suspend.
void TPlugin::Resume() { Dispatch(vst2::effMainsChanged, 0, 1); }
void TPlugin::Suspend() { Dispatch(vst2::effMainsChanged, 0, 0); }
void TPlugin::SetBlockSizeAndSampleRate(vst2::VstInt32 frames, float rate) {
  Dispatch(vst2::effSetBlockSizeAndSampleRate, 0, frames, nullptr, rate);
}

// ---- Programs -------------------------------------------------------------

vst2::VstInt32 TPlugin::Program() { return static_cast<vst2::VstInt32>(Dispatch(vst2::effGetProgram)); }

void TPlugin::SetProgram(vst2::VstInt32 program) { Dispatch(vst2::effSetProgram, 0, program); }

std::string TPlugin::ProgramName() { return TextRequest(vst2::effGetProgramName, 0); }

void TPlugin::SetProgramName(const std::string &name) {
  // Hosts hand at most kVstMaxProgNameLen bytes; keep to it.
  std::array<char, vst2::kVstMaxProgNameLen> buf{};
  // The array is zeroed and strncpy writes at most size - 1 bytes, so the last byte stays a
  // terminator and longer names are cut.
  std::strncpy(buf.data(), name.c_str(), buf.size() - 1);
  Dispatch(vst2::effSetProgramName, 0, 0, buf.data());
}

std::optional<std::string> TPlugin::ProgramNameIndexed(vst2::VstInt32 index) {
  std::array<char, kTextBuffer> buf{};
  // A zero answer means the plug-in declined, and the buffer is not read then.
  if (Dispatch(vst2::effGetProgramNameIndexed, index, -1, buf.data()) == 0)
    return std::nullopt;
  return Terminated(buf);
}

// ---- Parameters -----------------------------------------------------------

void TPlugin::CheckParameterIndex(vst2::VstInt32 index) const {
  // The alive check runs first, so a closed plug-in reports being closed rather than a range
  // error. With 4 parameters, the indexes 0..3 pass while -1 and 4 throw.
  CheckAlive();
  if (index < 0 || index >= effect_->numParams)
    throw EHostError("parameter index " + std::to_string(index) + " out of range (the plug-in has " +
                     std::to_string(effect_->numParams) + ")");
}

float TPlugin::Parameter(vst2::VstInt32 index) {
  CheckParameterIndex(index);
  // Parameter entries bypass Dispatch, so the control word is loaded here. CheckParameterIndex has
  // already done the closed check.
  PrepareCall();
  return effect_->getParameter(effect_, index);
}

void TPlugin::SetParameter(vst2::VstInt32 index, float value) {
  CheckParameterIndex(index);
  PrepareCall();
  effect_->setParameter(effect_, index, value);
}

std::string TPlugin::TextRequest(vst2::VstInt32 opcode, vst2::VstInt32 index) {
  std::array<char, kTextBuffer> buf{};
  // The dispatcher's answer is ignored, so a plug-in that writes nothing yields an empty string.
  Dispatch(opcode, index, 0, buf.data());
  return Terminated(buf);
}

std::string TPlugin::ParameterName(vst2::VstInt32 index) {
  CheckParameterIndex(index);
  return TextRequest(vst2::effGetParamName, index);
}

std::string TPlugin::ParameterLabel(vst2::VstInt32 index) {
  CheckParameterIndex(index);
  return TextRequest(vst2::effGetParamLabel, index);
}

std::string TPlugin::ParameterDisplay(vst2::VstInt32 index) {
  CheckParameterIndex(index);
  return TextRequest(vst2::effGetParamDisplay, index);
}

bool TPlugin::SetParameterFromText(vst2::VstInt32 index, const std::string &text) {
  CheckParameterIndex(index);
  std::string copy = text; // the plug-in receives a writable, terminated copy
  // Any nonzero answer counts as accepted.
  return Dispatch(vst2::effString2Parameter, index, 0, copy.data()) != 0;
}

bool TPlugin::CanBeAutomated(vst2::VstInt32 index) {
  CheckParameterIndex(index);
  return Dispatch(vst2::effCanBeAutomated, index) != 0;
}

// ---- Description ----------------------------------------------------------

vst2::VstIntPtr TPlugin::CanDo(const std::string &text) {
  // The dispatcher takes a non-const pointer; the copy's data() is writable and terminated.
  std::string copy = text;
  return Dispatch(vst2::effCanDo, 0, 0, copy.data());
}

std::optional<vst2::VstPinProperties> TPlugin::PinRequest(vst2::VstInt32 opcode, vst2::VstInt32 index) {
  // The block is zeroed, so fields the plug-in leaves alone read as zero.
  vst2::VstPinProperties pin{};
  if (Dispatch(opcode, index, 0, &pin) == 0)
    return std::nullopt;
  // Both labels are forced to end in a terminator before the block is handed back.
  pin.label[sizeof pin.label - 1] = '\0';
  pin.shortLabel[sizeof pin.shortLabel - 1] = '\0';
  return pin;
}

std::optional<vst2::VstPinProperties> TPlugin::InputProperties(vst2::VstInt32 index) {
  return PinRequest(vst2::effGetInputProperties, index);
}

std::optional<vst2::VstPinProperties> TPlugin::OutputProperties(vst2::VstInt32 index) {
  return PinRequest(vst2::effGetOutputProperties, index);
}

vst2::VstInt32 TPlugin::Category() { return static_cast<vst2::VstInt32>(Dispatch(vst2::effGetPlugCategory)); }
std::string TPlugin::EffectName() { return TextRequest(vst2::effGetEffectName, 0); }
std::string TPlugin::VendorString() { return TextRequest(vst2::effGetVendorString, 0); }
std::string TPlugin::ProductString() { return TextRequest(vst2::effGetProductString, 0); }
vst2::VstInt32 TPlugin::VendorVersion() { return static_cast<vst2::VstInt32>(Dispatch(vst2::effGetVendorVersion)); }
vst2::VstInt32 TPlugin::VstVersion() { return static_cast<vst2::VstInt32>(Dispatch(vst2::effGetVstVersion)); }
vst2::VstInt32 TPlugin::TailSize() { return static_cast<vst2::VstInt32>(Dispatch(vst2::effGetTailSize)); }
vst2::VstIntPtr TPlugin::KeysRequired() { return Dispatch(vst2::effKeysRequired); }
vst2::VstIntPtr TPlugin::SetBypass(bool bypass) { return Dispatch(vst2::effSetBypass, 0, bypass ? 1 : 0); }

float TPlugin::Vu() {
  // Old hosts read the answer as a float scaled by 32767.
  return static_cast<float>(Dispatch(vst2::effGetVu)) / 32767.0f;
}

vst2::VstIntPtr TPlugin::ParameterPropertiesAnswer(vst2::VstInt32 index) {
  CheckParameterIndex(index);
  // The scratch block is discarded; only the dispatcher's answer is returned.
  std::array<char, kTextBuffer> scratch{};
  return Dispatch(vst2::effGetParameterProperties, index, 0, scratch.data());
}

// ---- Audio ----------------------------------------------------------------

void TPlugin::CheckBuffers(TChannelBuffers &inputs, TChannelBuffers &outputs, int frames) const {
  // The checks run in this order: closed, negative frames, channel counts, then lengths. Lengths
  // are checked only on a side with channels, so with 0 inputs an empty input buffer passes. For 2
  // in and 2 out at 512 frames, one input channel throws, and so do outputs of 256 frames.
  CheckAlive();
  if (frames < 0)
    throw EHostError("negative frame count " + std::to_string(frames));
  if (inputs.Channels() < effect_->numInputs || outputs.Channels() < effect_->numOutputs)
    throw EHostError("fewer channel buffers than the plug-in has channels (" + std::to_string(inputs.Channels()) +
                     " in, " + std::to_string(outputs.Channels()) + " out for " + std::to_string(effect_->numInputs) +
                     " in, " + std::to_string(effect_->numOutputs) + " out)");
  if ((effect_->numInputs > 0 && inputs.Frames() < frames) || (effect_->numOutputs > 0 && outputs.Frames() < frames))
    throw EHostError("channel buffers shorter than the block of " + std::to_string(frames) + " frames");
}

void TPlugin::ProcessReplacing(TChannelBuffers &inputs, TChannelBuffers &outputs, int frames) {
  CheckBuffers(inputs, outputs, frames);
  // Load requires only one of the two process entries, so the chosen one is checked at call time.
  if (effect_->processReplacing == nullptr)
    throw EHostError(path_ + ": no replacing process entry");
  PrepareCall();
  // The pointer arrays point straight into the buffers, so the plug-in writes its output samples
  // in place.
  effect_->processReplacing(effect_, inputs.Pointers(), outputs.Pointers(), frames);
}

void TPlugin::ProcessAccumulating(TChannelBuffers &inputs, TChannelBuffers &outputs, int frames) {
  CheckBuffers(inputs, outputs, frames);
  if (effect_->process == nullptr)
    throw EHostError(path_ + ": no accumulating process entry");
  PrepareCall();
  effect_->process(effect_, inputs.Pointers(), outputs.Pointers(), frames);
}

// ---- Editor ---------------------------------------------------------------

std::optional<vst2::ERect> TPlugin::EditorRect() {
  vst2::ERect *rect = nullptr;
  // The plug-in stores a pointer to its own rectangle, which is copied out at once. A zero answer
  // or a null pointer gives nothing.
  if (Dispatch(vst2::effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
    return std::nullopt;
  return *rect;
}

bool TPlugin::OpenEditor(void *parent) {
  if (!HasEditor())
    return false;
  editorOpen_ = Dispatch(vst2::effEditOpen, 0, 0, parent) != 0;
  return editorOpen_;
}

void TPlugin::CloseEditor() {
  // effEditClose is sent whatever editorOpen_ says.
  Dispatch(vst2::effEditClose);
  editorOpen_ = false;
}

void TPlugin::EditorIdle() { Dispatch(vst2::effEditIdle); }

bool TPlugin::SelectHeadless() {
  // Only an answer of exactly 1 counts as selected; other nonzero answers give false.
  return Dispatch(vst2::effVendorSpecific, vst2::kHeadlessVendorCode, plugin::kHeadlessSelect) == 1;
}

std::optional<TEditorImage> TPlugin::RenderEditor(int width, int height) {
  if (width <= 0 || height <= 0) {
    auto rect = EditorRect();
    if (!rect)
      return std::nullopt;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
  }
  constexpr int kMaxSide = 16384;
  // The editor copies its form packed, row after row at the form's own width,
  // and reports the form's size; a buffer too small for it is refused with
  // the size it needs, so one retry at that size follows.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The bounds apply on both attempts, including the size the plug-in reported on the first.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
      return std::nullopt;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    plugin::THeadlessImage request{pixels.data(), width, height};
    const bool copied =
        Dispatch(vst2::effVendorSpecific, vst2::kHeadlessVendorCode, plugin::kHeadlessRender, &request) != 0;
    // The product is formed in long long, so a large reported size cannot overflow int.
    const long long reported = static_cast<long long>(request.width) * request.height;
    const bool fits = request.width > 0 && request.height > 0 && reported <= static_cast<long long>(pixels.size());
    if (copied && fits) {
      // The buffer shrinks to the packed size: a 400 x 300 buffer with a reported 200 x 100 keeps
      // 20000 pixels.
      pixels.resize(static_cast<std::size_t>(reported));
      return TEditorImage{request.width, request.height, std::move(pixels)};
    }
    if (copied || fits)
      return std::nullopt; // refused for another reason, or an impossible answer
    // Neither copied nor fitting means a larger size was reported. For example, 400 x 300 answered
    // with 800 x 600 retries with 480000 pixels, and a second refusal ends in nothing.
    width = request.width;
    height = request.height;
  }
  return std::nullopt;
}

bool TPlugin::Mouse(plugin::THeadlessMouseKind kind, plugin::THeadlessMouseButton button, int x, int y) {
  plugin::THeadlessMouse event{kind, button, x, y};
  return Dispatch(vst2::effVendorSpecific, vst2::kHeadlessVendorCode, plugin::kHeadlessMouse, &event) != 0;
}

void TPlugin::Click(int x, int y) {
  // Both events use the left button at the same point, and their answers are ignored.
  Mouse(plugin::kMouseDown, plugin::kButtonLeft, x, y);
  Mouse(plugin::kMouseUp, plugin::kButtonLeft, x, y);
}

void TPlugin::Drag(int x1, int y1, int x2, int y2, int steps) {
  if (steps < 1)
    steps = 1;
  Mouse(plugin::kMouseDown, plugin::kButtonLeft, x1, y1);
  for (int i = 1; i <= steps; ++i)
    Mouse(plugin::kMouseMove, plugin::kButtonLeft, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
  Mouse(plugin::kMouseUp, plugin::kButtonLeft, x2, y2);
}

void TPlugin::AdvanceClock(int milliseconds) {
  // The milliseconds travel in the float opt argument, which holds whole numbers exactly up to
  // 16777216.
  Dispatch(vst2::effVendorSpecific, vst2::kHeadlessVendorCode, plugin::kHeadlessAdvance, nullptr,
           static_cast<float>(milliseconds));
}

} // namespace nimbrel::host
