/*
 * Loads a built plug-in's shared library, takes its effect record from the exported entry and
 * brings it to a running state, which the destructor undoes in reverse. Dispatch forwards each
 * request to the record's dispatcher, and the editor and text helpers build on it or on the
 * headless dispatch. TBlock fills fixed stereo buffers for processReplacing.
 */
#include "tests/realtime/RawPlugin.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

namespace nimbrel::test {

namespace realtime {

const char *Name(TKind kind) { return kind == TKind::kTwirlix ? "Twirlix" : "Quorlin"; }
std::string PathOf(TKind kind) { return std::string(NIMBREL_PLUGIN_DIR) + "/" + Name(kind) + ".so"; }

TRawPlugin::TRawPlugin(TKind kind, vst2::THostCallback host) {
  // RTLD_NOW resolves every symbol at load, so a missing one fails here and not in the middle of a
  // test.
  library_ = ::dlopen(PathOf(kind).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    ADD_FAILURE() << ::dlerror();
    return;
  }
  auto entry = reinterpret_cast<vst2::TEntryProc>(::dlsym(library_, "VSTPluginMain"));
  effect_ = entry ? entry(host) : nullptr;
  if (effect_ == nullptr) {
    ADD_FAILURE() << Name(kind) << " gave no effect record";
    return;
  }
  // Open, then sample rate and block size, then mains on (value 1): once the constructor returns,
  // the record is ready to process blocks.
  Dispatch(vst2::effOpen);
  Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
  Dispatch(vst2::effSetBlockSize, 0, 512);
  Dispatch(vst2::effMainsChanged, 0, 1);
}

TRawPlugin::~TRawPlugin() {
  if (effect_ != nullptr)
    Dispatch(vst2::effClose);
  if (library_ != nullptr)
    ::dlclose(library_);
}

vst2::VstIntPtr TRawPlugin::Dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, void *ptr,
                                     float opt) const {
  // effect_ must be non-null here; after a failed load it stays null.
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

bool TRawPlugin::OpenHeadlessEditor() const {
  // The && short-circuits: the editor is opened only when selecting the headless backend answered
  // 1.
  return vst2::HeadlessDispatch(effect_, plugin::kHeadlessSelect) == 1 && Dispatch(vst2::effEditOpen) == 1;
}

void TRawPlugin::Click(int x, int y) const {
  for (auto kind : {plugin::kMouseDown, plugin::kMouseUp}) {
    plugin::THeadlessMouse m{kind, plugin::kButtonLeft, x, y};
    vst2::HeadlessDispatch(effect_, plugin::kHeadlessMouse, 0, &m);
  }
}

bool TRawPlugin::SetFromText(int index, const std::string &text) const {
  // The copy gives the dispatcher a writable buffer, since the ptr argument is not const.
  std::string copy = text;
  return Dispatch(vst2::effString2Parameter, index, 0, copy.data()) == 1;
}

TBlock::TBlock(int n) : frames(n) {
  for (int c = 0; c < 2; ++c) {
    in[c].resize(static_cast<std::size_t>(n));
    out[c].resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      in[c][static_cast<std::size_t>(i)] = 0.5f * std::sin(0.01f * static_cast<float>(i * (c + 1)));
    // The vectors are never resized after this, so these pointers stay valid for the block's life.
    ins[c] = in[c].data();
    outs[c] = out[c].data();
  }
}

} // namespace realtime

} // namespace nimbrel::test
