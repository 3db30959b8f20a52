// The plug-in's entry: the one factory of its module (plugin/PluginEntry.h),
// where the module gets its editor, the editor library's factory (both
// libraries are linked here), and the exported VST 2 entry, VSTPluginMain
// and main (vst2/Vst2Entries.h).
//
// The host callback is kept without asking the host anything, so the meter
// loads in any host (even one that passes no callback) and can still send the
// host automation notices for Mode changes made in its editor.
#include "quorlin/QuorlinModule.h"
#include "quorlin/editor/MeterEditorWindow.h"
#include "vst2/Vst2Entries.h"

NIMBREL_PLUGIN_MODULE(nimbrel::quorlin::TPMModule, &nimbrel::quorlin::CreateMeterEditor)
NIMBREL_VST2_ENTRIES(nimbrel::vst2::TConnectMode::cmKeepHost)
