// The plug-in's entry: the one factory of its module (plugin/PluginEntry.h),
// where the module gets its editor, the editor library's factory (both
// libraries are linked here), and the exported VST 2 entry, VSTPluginMain
// and main (vst2/Vst2Entries.h).
#include "twirlix/TwirlixModule.h"
#include "twirlix/editor/TwirlixEditorWindow.h"
#include "vst2/Vst2Entries.h"

NIMBREL_PLUGIN_MODULE(nimbrel::twirlix::TTwirlixModule, &nimbrel::twirlix::CreateTwirlixEditor)
NIMBREL_VST2_ENTRIES(nimbrel::vst2::TConnectMode::cmRequireHostVersion)
