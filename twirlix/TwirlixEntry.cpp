// The plug-in's exported entry, VSTPluginMain and main (vst2/Vst2Entries.h).
// Here, where both are linked, the module gets its editor: the editor
// library's factory.
#include "twirlix/TwirlixModule.h"
#include "twirlix/editor/TwirlixEditorWindow.h"
#include "vst2/Vst2Entries.h"

NIMBREL_VST2_ENTRIES(nimbrel::twirlix::TTwirlixModule, nimbrel::vst2::TConnectMode::cmRequireHostVersion,
                     &nimbrel::twirlix::CreateTwirlixEditor)
