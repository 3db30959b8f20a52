// The dispatcher: the host's requests translated into the core's operations,
// and its answers into the host's terms; unknown requests answer 0. No
// request holds a lock of its own (plugin/ThreadModel.h).
#include <cmath>
#include <cstring>
#include <string>

#include "plugin/HostText.h"
#include "vst2/HeadlessDispatch.h"
#include "vst2/Vst2Effect.h"

namespace nimbrel::vst2 {
namespace {

// Written into a parameter-text buffer when the index is out of range; TextRequest still answers 0
// in that case.
constexpr const char *kUndefined = "undefined";

using plugin::CopyToHost;
using plugin::ReadFromHost;

} // namespace

// Each opcode is either answered here or passed to one of the group handlers below. effClose has
// no case here, and any opcode without a case answers 0.
VstIntPtr TVst2Effect::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void *ptr, float opt) {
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
    const float vu = module_->Vu();
    // The negated test also rejects zero, negative values and NaN, so none of them reaches the
    // scaling. For example, vu 0.5 gives 16383 (16383.5 truncated) and vu 1.2 is capped at 32767.
    if (!(vu > 0.0f))
      return 0;
    return vu >= 1.0f ? 32767 : static_cast<VstIntPtr>(vu * 32767.0f);
  }

  case effSetSampleRate:
    return module_->SetSampleRate(opt) ? 1 : 0;
  case effSetBlockSize:
    return module_->SetBlockSize(value) ? 1 : 0;
  case effSetBlockSizeAndSampleRate: {
    // Both setters always run, since neither call depends on the other's result. The answer is 1
    // only when the module accepts both the block size and the rate.
    const bool block = module_->SetBlockSize(value);
    const bool rate = module_->SetSampleRate(opt);
    return block && rate ? 1 : 0;
  }

  case effMainsChanged:
    // The host is asked for MIDI only when processing is switched on (non-zero value). Switching
    // off asks nothing, and the answer is 0 either way.
    if (value != 0)
      CallHost(audioMasterWantMidi, 0, 1);
    return 0;

  case effEditGetRect:
  case effEditOpen:
  case effEditClose:
  case effEditIdle:
    return EditorRequest(opcode, ptr);

  case effCanBeAutomated:
    // The range test short-circuits, so ParameterProperties is only reached with a valid index.
    return index >= 0 && index < module_->ParameterCount() && module_->ParameterProperties(index).CanBeAutomated ? 1
                                                                                                                 : 0;

  case effString2Parameter: {
    std::string text;
    // Host text that cannot be read answers 0, and the parameter is left untouched.
    if (!ReadFromHost(static_cast<const char *>(ptr), text))
      return 0;
    return module_->TextToParameter(index, text) ? 1 : 0;
  }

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

  // VendorRequest serves only the headless vendor code; every other index answers 0 there.
  case effVendorSpecific:
    return VendorRequest(index, value, ptr, opt);

  default:
    return 0;
  }
}

// --- Programs -------------------------------------------------------------------------

VstIntPtr TVst2Effect::ProgramRequest(VstInt32 opcode, VstInt32 index, VstIntPtr value, void *ptr) {
  switch (opcode) {
  case effSetProgram:
    // Checked on the full width before narrowing, so a huge value never wraps into range.
    if (value >= 0 && value < module_->ProgramCount())
      module_->SelectProgram(static_cast<std::int32_t>(value));
    // A value outside the program range is ignored without notice; the answer is 0 whether or not
    // a program was selected.
    return 0;
  case effGetProgram:
    return module_->CurrentProgram();
  case effSetProgramName: {
    std::string name;
    if (!ReadFromHost(static_cast<const char *>(ptr), name))
      return 0;
    // The name always goes to the current program; index and value play no part.
    module_->SetProgramName(module_->CurrentProgram(), name);
    return 0;
  }
  case effGetProgramName:
    CopyToHost(static_cast<char *>(ptr), kVstMaxProgNameLen, module_->ProgramName(module_->CurrentProgram()));
    return 0;
  case effGetProgramNameIndexed:
    // The answer is 1 only when the index is in range and the buffer is present.
    if (index < 0 || index >= module_->ProgramCount() || ptr == nullptr)
      return 0;
    CopyToHost(static_cast<char *>(ptr), kVstMaxProgNameLen, module_->ProgramName(index));
    return 1;
  default:
    return 0;
  }
}

// --- Parameter texts ----------------------------------------------------------------------

VstIntPtr TVst2Effect::TextRequest(VstInt32 opcode, VstInt32 index, void *ptr) {
  char *buffer = static_cast<char *>(ptr);
  if (buffer == nullptr)
    return 0;
  // An out-of-range index still fills the buffer, with kUndefined, so the host never displays
  // stale text.
  if (index < 0 || index >= module_->ParameterCount()) {
    CopyToHost(buffer, kVstMaxParamStrLen, kUndefined);
    return 0;
  }
  const plugin::TParameterProperties &p = module_->ParameterProperties(index);
  switch (opcode) {
  case effGetParamName:
    CopyToHost(buffer, kVstMaxParamStrLen, p.DisplayName);
    break;
  case effGetParamLabel:
    CopyToHost(buffer, kVstMaxParamStrLen, p.Units);
    break;
  case effGetParamDisplay:
    // Name and units come from the parameter's fixed properties. The display text is asked of the
    // module on each request.
    CopyToHost(buffer, kVstMaxParamStrLen, module_->ParameterDisplay(index));
    break;
  default:
    break;
  }
  return 0;
}

// --- Editor ----------------------------------------------------------------------------------

VstIntPtr TVst2Effect::EditorRequest(VstInt32 opcode, void *ptr) {
  switch (opcode) {
  // The host receives a pointer to editorRect_, which belongs to the adapter and is overwritten by
  // the next rectangle request. When the module reports no size, the host's pointer is set to
  // null. The size is narrowed to the 16-bit fields of ERect.
  case effEditGetRect: {
    auto **rect = static_cast<ERect **>(ptr);
    if (rect == nullptr)
      return 0;
    int width = 0, height = 0;
    if (!module_->EditorSize(width, height)) {
      *rect = nullptr;
      return 0;
    }
    editorRect_.top = 0;
    editorRect_.left = 0;
    editorRect_.bottom = static_cast<std::int16_t>(height);
    editorRect_.right = static_cast<std::int16_t>(width);
    *rect = &editorRect_;
    return 1;
  }
  case effEditOpen:
    return module_->OpenEditor(ptr) ? 1 : 0;
  case effEditClose:
    return module_->CloseEditor() ? 1 : 0;
  case effEditIdle:
    return module_->EditorIdle() ? 1 : 0;
  default:
    return 0;
  }
}

// The select value marks the next open as headless. Any other value must fit in 32 bits before it
// is narrowed; otherwise the answer is 0.
VstIntPtr TVst2Effect::VendorRequest(VstInt32 index, VstIntPtr value, void *ptr, float opt) {
  if (index != kHeadlessVendorCode)
    return 0;
  if (value == plugin::kHeadlessSelect) {
    module_->SelectHeadless();
    return 1;
  }
  if (value < INT32_MIN || value > INT32_MAX)
    return 0;
  return module_->HeadlessRequest(static_cast<std::int32_t>(value), HeadlessValueFromOpt(opt), ptr);
}

// --- Description -------------------------------------------------------------------------------

VstIntPtr TVst2Effect::CanDo(const char *text) const {
  // The answer is 1 for a text in the plug-in's own list, -1 for one on the published list it does
  // not claim, and 0 for unknown or unreadable text. The own list is checked first, so a claimed
  // published text answers 1.
  std::string s;
  if (!ReadFromHost(text, s))
    return 0;
  for (const std::string &own : module_->Settings().CanDos)
    if (own == s)
      return 1;
  for (const char *known : kPlugCanDos)
    if (s == known)
      return -1;
  return 0;
}

VstIntPtr TVst2Effect::DescriptionRequest(VstInt32 opcode, VstInt32 index, void *ptr) {
  const plugin::TModuleSettings &settings = module_->Settings();
  switch (opcode) {
  case effGetInputProperties:
  case effGetOutputProperties: {
    const bool input = opcode == effGetInputProperties;
    const VstInt32 pins = input ? record_.numInputs : record_.numOutputs;
    auto *props = static_cast<VstPinProperties *>(ptr);
    // The index must lie within the record's pin count for the asked direction.
    if (props == nullptr || index < 0 || index >= pins)
      return 0;
    // The whole struct is zeroed before labels are copied, so arrangementType and the reserved
    // bytes reach the host as zero. Every pin is reported as active and stereo.
    std::memset(props, 0, sizeof *props);
    CopyToHost(props->label, sizeof props->label, plugin::TVSTModule::ChannelName(input, index, false));
    CopyToHost(props->shortLabel, sizeof props->shortLabel, plugin::TVSTModule::ChannelName(input, index, true));
    props->flags = kVstPinIsActive | kVstPinIsStereo;
    return 1;
  }
  case effGetPlugCategory:
    return settings.PlugCategory;
  case effGetEffectName:
    return CopyToHost(static_cast<char *>(ptr), kVstMaxEffectNameLen, settings.EffectName) ? 1 : 0;
  case effGetVendorString:
    return CopyToHost(static_cast<char *>(ptr), kVstMaxVendorStrLen, settings.VendorName) ? 1 : 0;
  case effGetProductString:
    // The product string is the effect name.
    return CopyToHost(static_cast<char *>(ptr), kVstMaxProductStrLen, settings.EffectName) ? 1 : 0;
  case effGetVendorVersion:
    return settings.VendorVersion;
  case effGetTailSize:
    return settings.TailSize;
  case effKeysRequired:
    // The answer is inverted: 0 when the plug-in requires keys and 1 when it does not.
    return settings.KeysRequired ? 0 : 1;
  case effGetVstVersion:
    return settings.VstVersion;
  default:
    return 0;
  }
}

} // namespace nimbrel::vst2
