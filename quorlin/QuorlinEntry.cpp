// The plug-in's exported entry, VSTPluginMain and main (vst2/Vst2Entries.h).
// Here, where both are linked, the module gets its editor: the editor
// library's factory.
//
// The host callback is kept without asking the host anything, so the meter
// loads in any host (even one that passes no callback) and can still send the
// host automation notices for Mode changes made in its editor.
#include "quorlin/QuorlinModule.h"
#include "quorlin/editor/MeterEditorWindow.h"
#include "vst2/Vst2Entries.h"

NIMBREL_VST2_ENTRIES(nimbrel::quorlin::TPMModule, nimbrel::vst2::TConnectMode::cmKeepHost,
                     &nimbrel::quorlin::CreateMeterEditor)
