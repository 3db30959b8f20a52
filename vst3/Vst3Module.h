#pragma once
// Entering and leaving a VST 3 module (ModuleEntry / ModuleExit on Linux,
// InitDll / ExitDll on Windows): counted, nothing else to do. Leaving
// answers false when it does not pair with an entry.
namespace nimbrel::vst3::detail {
bool EnterModule();
bool ExitModule();
} // namespace nimbrel::vst3::detail
