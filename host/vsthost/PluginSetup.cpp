/*
 * Prepares a loaded plug-in for render or snapshot, and turns an effect's flags and category into
 * text. PreparePlugin opens the plug-in, sets the rate, then the program, then the settings, so
 * the settings land on top of the chosen program.
 */
#include "host/vsthost/PluginSetup.h"

namespace nimbrel::vsthost {

void PreparePlugin(host::TPlugin &plugin, const TOptions &options, double rate) {
  plugin.Open();
  plugin.SetSampleRate(static_cast<float>(rate));
  // A program of -1 keeps the current one. An index at or past the plug-in's count throws before
  // SetProgram, e.g. 8 on a plug-in with 8 programs.
  if (options.program >= 0) {
    if (options.program >= plugin.NumPrograms())
      throw host::EHostError("program " + std::to_string(options.program) + " out of range (the plug-in has " +
                             std::to_string(plugin.NumPrograms()) + ")");
    plugin.SetProgram(options.program);
  }
  // Settings apply in command-line order, so a later setting for the same index overrides an
  // earlier one. A refused text throws and leaves the earlier settings applied.
  for (const TSetting &s : options.settings) {
    if (s.kind == TSetting::HostValue) {
      plugin.SetParameter(s.index, s.value);
    } else if (!plugin.SetParameterFromText(s.index, s.text)) {
      throw host::EHostError("the plug-in refused text '" + s.text + "' for parameter " + std::to_string(s.index));
    }
  }
}

std::string DescribeFlags(vst2::VstInt32 flags) {
  static const struct {
    vst2::VstInt32 bit;
    const char *name;
  } kNames[] = {
      {vst2::effFlagsHasEditor, "has editor"},
      {vst2::effFlagsHasClip, "has clip"},
      {vst2::effFlagsHasVu, "has VU"},
      {vst2::effFlagsCanMono, "can mono"},
      {vst2::effFlagsCanReplacing, "can replacing"},
      {vst2::effFlagsProgramChunks, "program chunks"},
      {vst2::effFlagsIsSynth, "is synth"},
      {vst2::effFlagsNoSoundInStop, "no sound in stop"},
      {vst2::effFlagsExtIsAsync, "ext is async"},
      {vst2::effFlagsExtHasBuffer, "ext has buffer"},
      {vst2::effFlagsCanDoubleReplacing, "can double replacing"},
  };
  std::string text;
  vst2::VstInt32 known = 0;
  // known collects every listed bit, so any other set bit adds one "unknown bits" entry. Flags
  // with no bits set give "none".
  for (const auto &n : kNames) {
    known |= n.bit;
    if (flags & n.bit)
      text += (text.empty() ? "" : ", ") + std::string(n.name);
  }
  if (flags & ~known)
    text += (text.empty() ? "" : ", ") + std::string("unknown bits");
  return text.empty() ? "none" : text;
}

const char *CategoryName(vst2::VstInt32 category) {
  static const char *const kNames[] = {"unknown",     "effect",          "synth",   "analysis",
                                       "mastering",   "spatializer",     "room fx", "surround fx",
                                       "restoration", "offline process", "shell",   "generator"};
  // The table holds 12 names, so categories 0 to 11 are named and anything else is "out of range".
  if (category < 0 || category >= static_cast<vst2::VstInt32>(std::size(kNames)))
    return "out of range";
  return kNames[category];
}

} // namespace nimbrel::vsthost
