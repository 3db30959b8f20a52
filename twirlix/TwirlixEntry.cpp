// The library's exported entry: VSTPluginMain, exported a second time as
// "main" (one routine under two names). C++ cannot declare a function named
// main that returns a pointer, so the second name is an alias with an assembler
// label; the plug-in's version script keeps these two as the only exports.
//
// Here, where both are linked, the module gets its editor: the editor
// library's factory.
#include "twirlix/TwirlixModule.h"
#include "twirlix/editor/TwirlixEditorWindow.h"
#include "vst2/VstModule.h"

extern "C" NIMBREL_VST_EXPORT nimbrel::vst2::AEffect *NIMBREL_VSTCALL VSTPluginMain(nimbrel::vst2::THostCallback host) {
  return nimbrel::vst2::CreateEffect<nimbrel::twirlix::TTwirlixModule>(host, nimbrel::vst2::TConnectMode::cmRequireHostVersion,
                                                              &nimbrel::twirlix::CreateTwirlixEditor);
}

#if !defined(_WIN32)
extern "C" NIMBREL_VST_EXPORT nimbrel::vst2::AEffect *TwirlixMainAlias(nimbrel::vst2::THostCallback host) __asm__("main")
    __attribute__((alias("VSTPluginMain")));
#endif
