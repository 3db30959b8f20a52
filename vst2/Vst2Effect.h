#pragma once
// The VST 2 edition of a module: the effect record a host holds, the host's
// callback, and the translation between them and the plug-in core
// (plugin/Module.h). The record's entries (EffectEntries.cpp) and dispatcher
// requests (Vst2Dispatcher.cpp) become the core's operations; the core's
// notices (plugin::IHost) become host callback requests. A thin adapter: it
// keeps nothing of the plug-in's state but the record and the callback.
//
// The record's `object` field leads to the adapter; `user` belongs to the host
// and nothing of ours writes it (hosts take a non-null `user` as their own
// object, even in the callbacks made from inside the entry).
//
// Texts are copied into host buffers bounded by the sizes in VstAbi.h and read
// from the host up to 256 bytes; null pointers answer 0. Unknown requests
// answer 0. The record is invalid once effClose has answered.
#include <atomic>
#include <cstdint>

#include "plugin/Module.h"
#include "vst2/VstAbi.h"

// A binary that carries the VST 2 entry without exporting it (a VST 3
// bundle's DLL, whose .def file names its own exports) defines
// NIMBREL_VST_EXPORT empty.
#if !defined(NIMBREL_VST_EXPORT)
#if defined(_WIN32)
#define NIMBREL_VST_EXPORT __declspec(dllexport)
#else
#define NIMBREL_VST_EXPORT __attribute__((visibility("default")))
#endif
#endif

namespace nimbrel::vst2 {

class TVst2Effect final : public plugin::IHost {
public:
  explicit TVst2Effect(plugin::TModulePtr module);
  ~TVst2Effect() override;
  TVst2Effect(const TVst2Effect &) = delete;
  TVst2Effect &operator=(const TVst2Effect &) = delete;

  AEffect *Record() { return &record_; }
  plugin::TVSTModule &Module() { return *module_; }
  // The adapter behind a record, or null for a null or foreign record.
  static TVst2Effect *FromRecord(AEffect *effect);

  // Keep the host callback, then ask the host its version; an answer of 0
  // (a null callback included) raises "AudioMaster Error".
  void Connect(THostCallback host);
  // Keep the host callback without asking anything.
  void KeepHost(THostCallback host);
  // Call the host; 0 when no host callback is held. Never throws.
  VstIntPtr CallHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void *ptr = nullptr, float opt = 0.0f);

  // The dispatcher's requests (effClose aside, which the entry serves).
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void *ptr, float opt);

  // plugin::IHost
  void AutomateParameter(std::int32_t index, float normalized) override;
  void UpdateDisplay() override;
  // The host's size-window callback (audioMasterSizeWindow: index the width,
  // value the height); true when the host answers that it resized.
  bool ResizeEditor(std::int32_t width, std::int32_t height) override;

private:
  VstIntPtr TextRequest(VstInt32 opcode, VstInt32 index, void *ptr);
  VstIntPtr ProgramRequest(VstInt32 opcode, VstInt32 index, VstIntPtr value, void *ptr);
  VstIntPtr EditorRequest(VstInt32 opcode, void *ptr);
  VstIntPtr VendorRequest(VstInt32 index, VstIntPtr value, void *ptr, float opt);
  VstIntPtr DescriptionRequest(VstInt32 opcode, VstInt32 index, void *ptr);
  VstIntPtr CanDo(const char *text) const;

  AEffect record_{};
  plugin::TModulePtr module_;
  std::atomic<THostCallback> host_{nullptr};
  ERect editorRect_{}; // what effEditGetRect points the host at
};

// The module behind a record made by CreateEffect (null for a null or foreign
// record), for code of ours that made the record in-process.
plugin::TVSTModule *ModuleOf(AEffect *effect);

// How the entry glue connects the module to the host.
enum class TConnectMode {
  cmRequireHostVersion, // ask the host its version; 0 (or no callback) gives a null record
  cmKeepHost,           // keep the callback (may be null) and ask nothing
};

// The entry glue: the record of `module` (made by the plug-in's factory),
// connected to `host`. Null when there is no module, or when the connection
// fails (the module is then released, OnDestroy included).
//
// Mended host-compatibility fault: the entry used to store the module in the
// record's `user` field before asking the host its version. That field is the
// host's own: a host may take a non-null `user` in a callback as its object
// for the record, and one that does answers the version request of an
// unknown object with 0, so the entry returned null there and the plug-in
// could not be loaded. The adapter is found through `object` only; `user`
// stays null until the host sets it.
AEffect *CreateEffect(plugin::TModulePtr module, THostCallback host,
                      TConnectMode mode = TConnectMode::cmRequireHostVersion) noexcept;

// The same for a module of class TModule made with `args` (tests, tools).
template <class TModule, class... TArgs>
AEffect *CreateEffect(THostCallback host, TConnectMode mode = TConnectMode::cmRequireHostVersion,
                      TArgs &&...args) noexcept {
  return CreateEffect(plugin::MakeModule<TModule>(std::forward<TArgs>(args)...), host, mode);
}

} // namespace nimbrel::vst2
