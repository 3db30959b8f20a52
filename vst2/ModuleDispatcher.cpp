// The dispatcher: the host's requests and the module's answers; unknown
// requests answer 0. No request holds a lock of its own: those that change
// parameters, programs, the sample rate or the editor take the lock of that
// (ThreadModel.h), the others read atomics and the sheet.
#include <cmath>
#include <cstring>
#include <string>

#include "vst2/HostText.h"
#include "vst2/NumberText.h"
#include "vst2/VstModule.h"

namespace nimbrel::vst2 {
namespace {

// Written into the host's buffer when a text request names a parameter index outside the sheet.
constexpr const char *kUndefined = "undefined";

} // namespace

// Sorts each opcode into a group helper (programs, texts, editor, description, vendor) or answers
// it here; opcodes not listed fall to the default and answer 0.
VstIntPtr TVSTModule::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void *ptr, float opt) {
  switch (opcode) {
  case effOpen:
    return 0;

  case effSetProgram:
  case effGetProgram:
  case effSetProgramName:
  case effGetProgramName:
  case effGetProgramNameIndexed:
    return ProgramRequest(opcode, index, value, ptr);

  case effGetParamLabel:
  case effGetParamDisplay:
  case effGetParamName:
    return TextRequest(opcode, index, ptr);

  case effGetVu: {
    // Without a VU handler the meter reads 0.
    if (!settings_.OnGetVU)
      return 0;
    float vu = 0.0f;
    settings_.OnGetVU(*this, vu);
    // The negated test also turns NaN into 0, not only zero and negative levels.
    if (!(vu > 0.0f))
      return 0;
    // Scales 0..1 to 0..32767 by truncation: 0.5 gives 16383 (from 16383.5); 1 and above give
    // 32767.
    return vu >= 1.0f ? 32767 : static_cast<VstIntPtr>(vu * 32767.0f);
  }

  case effSetSampleRate:
    return SetSampleRate(opt) ? 1 : 0;
  case effSetBlockSize:
    return SetBlockSize(value) ? 1 : 0;
  case effSetBlockSizeAndSampleRate: {
    // Both setters run before the && so a refused block size does not skip the rate; the answer is
    // 1 only when both were accepted.
    const bool block = SetBlockSize(value);
    const bool rate = SetSampleRate(opt);
    return block && rate ? 1 : 0;
  }

  case effMainsChanged:
    // Only a nonzero value asks the host for MIDI through audioMasterWantMidi; either way the
    // answer is 0.
    if (value != 0)
      CallHost(audioMasterWantMidi, 0, 1);
    return 0;

  case effEditGetRect:
  case effEditOpen:
  case effEditClose:
  case effEditIdle:
    return EditorRequest(opcode, value, ptr, opt);

  case effCanBeAutomated:
    // The bounds check comes first, so the properties are indexed only inside the sheet.
    return index >= 0 && index < ParameterCount() &&
                   settings_.ParameterProperties[static_cast<std::size_t>(index)].CanBeAutomated
               ? 1
               : 0;

  case effString2Parameter:
    // Answers 1 only when the text was read and parsed and the value was set as an automated
    // change.
    return TextToParameter(index, static_cast<const char *>(ptr)) ? 1 : 0;

  case effGetInputProperties:
  case effGetOutputProperties:
  case effGetPlugCategory:
  case effGetEffectName:
  case effGetVendorString:
  case effGetProductString:
  case effGetVendorVersion:
  case effGetTailSize:
  case effKeysRequired:
  case effGetVstVersion:
    return DescriptionRequest(opcode, index, ptr);

  case effSetBypass:
    return 0;
  case effCanDo:
    return CanDo(static_cast<const char *>(ptr));
  case effGetParameterProperties:
    return 0;

  case effVendorSpecific:
    // All vendor-specific calls, the headless protocol's included, go to VendorRequest with the
    // untouched index, value, ptr and opt.
    return VendorRequest(index, value, ptr, opt);

  default:
    return 0;
  }
}

// --- Programs -------------------------------------------------------------------------

VstIntPtr TVSTModule::ProgramRequest(VstInt32 opcode, VstInt32 index, VstIntPtr value, void *ptr) {
  switch (opcode) {
  case effSetProgram:
    // Checked on the full width before narrowing, so a huge value never wraps into range.
    if (value >= 0 && value < ProgramCount())
      SelectProgram(static_cast<std::int32_t>(value));
    // An out-of-range program is ignored without a report: the answer is 0 either way.
    return 0;
  case effGetProgram:
    return CurrentProgram();
  case effSetProgramName: {
    std::string name;
    // When the host's text cannot be read, the current program keeps its name.
    if (!ReadFromHost(static_cast<const char *>(ptr), name))
      return 0;
    SetProgramName(CurrentProgram(), name);
    return 0;
  }
  case effGetProgramName:
    CopyToHost(static_cast<char *>(ptr), kVstMaxProgNameLen, ProgramName(CurrentProgram()));
    return 0;
  case effGetProgramNameIndexed:
    // Only this program-name request checks ptr and the index, and answers 1 when a name was
    // copied.
    if (index < 0 || index >= ProgramCount() || ptr == nullptr)
      return 0;
    CopyToHost(static_cast<char *>(ptr), kVstMaxProgNameLen, ProgramName(index));
    return 1;
  default:
    return 0;
  }
}

// --- Parameter texts ----------------------------------------------------------------------

std::string TVSTModule::ParameterDisplay(std::int32_t index) {
  // Formats the raw value first, then lets the parameter's handler rewrite the text; index must
  // already be in range, as TextRequest checks.
  std::string text = FloatToText(GetParameter(index));
  const TParameterProperties &p = settings_.ParameterProperties[static_cast<std::size_t>(index)];
  if (p.OnCustomParameterDisplay)
    p.OnCustomParameterDisplay(*this, index, text);
  return text;
}

VstIntPtr TVSTModule::TextRequest(VstInt32 opcode, VstInt32 index, void *ptr) {
  char *buffer = static_cast<char *>(ptr);
  if (buffer == nullptr)
    return 0;
  // An out-of-range index still gets a text, "undefined", so the host never reads a buffer left as
  // it was.
  if (index < 0 || index >= ParameterCount()) {
    CopyToHost(buffer, kVstMaxParamStrLen, kUndefined);
    return 0;
  }
  const TParameterProperties &p = settings_.ParameterProperties[static_cast<std::size_t>(index)];
  switch (opcode) {
  case effGetParamName:
    CopyToHost(buffer, kVstMaxParamStrLen, p.DisplayName);
    break;
  case effGetParamLabel:
    CopyToHost(buffer, kVstMaxParamStrLen, p.Units);
    break;
  case effGetParamDisplay:
    CopyToHost(buffer, kVstMaxParamStrLen, ParameterDisplay(index));
    break;
  default:
    break;
  }
  // Every parameter-text request answers 0, also after writing its text.
  return 0;
}

// Reading and parsing must both succeed before anything is set, so a malformed text leaves the
// parameter unchanged.
bool TVSTModule::TextToParameter(VstInt32 index, const char *text) {
  std::string s;
  if (!ReadFromHost(text, s))
    return false;
  float value = 0.0f;
  if (!TextToFloat(s, value))
    return false;
  SetParameterAutomated(index, value);
  return true;
}

// --- Stream settings -------------------------------------------------------------------------

bool TVSTModule::SetSampleRate(float rate) {
  // A rate that is no positive finite number is refused.
  if (!(rate > 0.0f) || !std::isfinite(rate))
    return false;
  // The handler retunes what the parameter handlers tune: an application,
  // run here or by the thread applying at this moment (ThreadModel.h).
  TScope scope(threads_);
  // The exchange stores the new rate and returns the old one under the scope; an unchanged rate
  // answers true without retuning.
  if (sampleRate_.exchange(rate, std::memory_order_relaxed) == rate)
    return true;
  // The change is requested first, then applied by RunApplications within the same scope.
  RequestSampleRateChange(scope);
  RunApplications(scope);
  return true;
}

bool TVSTModule::SetBlockSize(VstIntPtr size) {
  // VstIntPtr may be wider than VstInt32, so sizes above INT32_MAX are refused instead of
  // narrowed; 0 and negatives are refused too.
  if (size <= 0 || size > INT32_MAX)
    return false;
  blockSize_.store(static_cast<VstInt32>(size), std::memory_order_relaxed);
  return true;
}

// --- Description -------------------------------------------------------------------------------

VstIntPtr TVSTModule::CanDo(const char *text) const {
  std::string s;
  if (!ReadFromHost(text, s))
    return 0;
  // The plug-in's own capabilities answer 1, names from kPlugCanDos not claimed answer -1,
  // anything else 0.
  for (const std::string &own : settings_.CanDos)
    if (own == s)
      return 1;
  for (const char *known : kPlugCanDos)
    if (s == known)
      return -1;
  return 0;
}

VstIntPtr TVSTModule::DescriptionRequest(VstInt32 opcode, VstInt32 index, void *ptr) {
  switch (opcode) {
  case effGetInputProperties:
  case effGetOutputProperties: {
    const bool input = opcode == effGetInputProperties;
    const VstInt32 pins = input ? effect_.numInputs : effect_.numOutputs;
    auto *props = static_cast<VstPinProperties *>(ptr);
    if (props == nullptr || index < 0 || index >= pins)
      return 0;
    // Pins are numbered from 1: index 0 gives "Input #1" and "In1".
    const std::string number = std::to_string(index + 1);
    // The record is zeroed first, so fields not written below reach the host as zero.
    std::memset(props, 0, sizeof *props);
    CopyToHost(props->label, sizeof props->label, (input ? "Input #" : "Output #") + number);
    CopyToHost(props->shortLabel, sizeof props->shortLabel, (input ? "In" : "Out") + number);
    // Every pin in range is reported active and stereo.
    props->flags = kVstPinIsActive | kVstPinIsStereo;
    return 1;
  }
  case effGetPlugCategory:
    return settings_.PlugCategory;
  case effGetEffectName:
    // The name copies answer 1 only when CopyToHost reports success.
    return CopyToHost(static_cast<char *>(ptr), kVstMaxEffectNameLen, settings_.EffectName) ? 1 : 0;
  case effGetVendorString:
    return CopyToHost(static_cast<char *>(ptr), kVstMaxVendorStrLen, settings_.VendorName) ? 1 : 0;
  case effGetProductString:
    // The product string is the effect name.
    return CopyToHost(static_cast<char *>(ptr), kVstMaxProductStrLen, settings_.EffectName) ? 1 : 0;
  case effGetVendorVersion:
    return settings_.VendorVersion;
  case effGetTailSize:
    return settings_.TailSize;
  case effKeysRequired:
    // The answer is the inverse of KeysRequired: 0 when keys are required, 1 when not.
    return settings_.KeysRequired ? 0 : 1;
  case effGetVstVersion:
    return settings_.VstVersion;
  default:
    return 0;
  }
}

} // namespace nimbrel::vst2
