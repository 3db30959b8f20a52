// Loading a plug-in file and checking what its entry point hands back.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/FpuGuard.h"
#include "host/HostLibrary.h"

#if defined(_WIN32)
// Windows: the dl calls below map onto LoadLibraryExA / GetProcAddress /
// FreeLibrary. Paths may use '/' (the tests and the command line do), which
// the loader does not take as a separator; an absolute path loads the DLLs it
// depends on from its own folder first.
namespace {
constexpr int RTLD_LOCAL = 0, RTLD_NOW = 0;
// Holds the error code of the last failed load, or 0 after a success, so dlerror describes load
// failures only. It is shared by all threads.
DWORD gLastLoadError = 0;
void *dlopen(const char *path, int) {
  std::string native(path);
  // Slashes become backslashes, so "plugins/a.dll" is handed to the loader as "plugins\a.dll".
  for (char &c : native)
    if (c == '/')
      c = '\\';
  HMODULE module = ::LoadLibraryExA(native.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // GetLastError is read right after the failing call, before another API call can overwrite it.
  gLastLoadError = module ? 0 : ::GetLastError();
  return reinterpret_cast<void *>(module);
}
void *dlsym(void *library, const char *name) {
  return reinterpret_cast<void *>(::GetProcAddress(static_cast<HMODULE>(library), name));
}
// Maps FreeLibrary's nonzero success onto dlclose's 0 and its failure onto -1.
int dlclose(void *library) { return ::FreeLibrary(static_cast<HMODULE>(library)) ? 0 : -1; }
const char *dlerror() {
  // The thread_local buffer keeps the returned pointer valid after return, until the same thread
  // calls again.
  static thread_local char text[256];
  // Without a recorded code, or when FormatMessageA yields nothing, the text falls back to
  // "Windows error" followed by the number.
  if (gLastLoadError == 0 || ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                              gLastLoadError, 0, text, sizeof text, nullptr) == 0)
    std::snprintf(text, sizeof text, "Windows error %lu", static_cast<unsigned long>(gLastLoadError));
  return text;
}
} // namespace
#endif

namespace nimbrel::host {

namespace {

std::string Hex(std::uint32_t v) {
  char buf[16];
  // Gives eight zero-padded upper-case digits, so 5 becomes "0x00000005". The ten characters and
  // the terminator fit the 16-byte buffer.
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// dlerror() text, reduced to one line.
std::string LastDlError() {
  const char *e = dlerror();
  // dlerror returns null when no error is pending.
  std::string s = e ? e : "unknown error";
  for (char &c : s)
    if (c == '\n' || c == '\r')
      c = ' ';
  return s;
}

// Both limits are inclusive: with max 256, the values 0 and 256 pass while -1 and 257 fail.
bool CountIsSane(vst2::VstInt32 n, vst2::VstInt32 max) { return n >= 0 && n <= max; }

} // namespace

std::string FourCCText(vst2::VstInt32 code) {
  const auto u = static_cast<std::uint32_t>(code);
  std::string s(4, '.');
  for (int i = 0; i < 4; ++i) {
    // Bytes are taken most significant first, with shifts of 24, 16, 8 and 0, so 0x41424344 gives
    // "ABCD". Any byte outside 0x20..0x7E stays '.'.
    const unsigned char c = static_cast<unsigned char>(u >> (24 - 8 * i));
    if (c >= 0x20 && c < 0x7F)
      s[static_cast<std::size_t>(i)] = static_cast<char>(c);
  }
  return s;
}

TLoadResult TPlugin::TryLoad(const std::string &path, const TLoadOptions &options) {
  TLoadResult result;
  try {
    result.plugin = Load(path, options);
  } catch (const EHostError &e) {
    // Only EHostError becomes a message; any other exception still propagates to the caller.
    result.error = e.what();
  }
  return result;
}

std::unique_ptr<TPlugin> TPlugin::Load(const std::string &path, const TLoadOptions &options) {
  struct stat st {};
  // stat runs first, so a missing path or a directory gets a specific message before dlopen's more
  // general text.
  if (::stat(path.c_str(), &st) != 0)
    throw EHostError(path + ": no such file");
  if (!S_ISREG(st.st_mode))
    throw EHostError(path + ": not a regular file");

  void *library = ::dlopen(path.c_str(), RTLD_LOCAL | RTLD_NOW);
  if (library == nullptr)
    throw EHostError(path + ": not a loadable shared library (" + LastDlError() + ")");

  // From here on a failure unloads the library again.
  struct TUnloader {
    void *handle;
    ~TUnloader() {
      if (handle)
        ::dlclose(handle);
    }
  } unloader{library};

  void *symbol = ::dlsym(library, "VSTPluginMain");
  if (symbol == nullptr)
    symbol = ::dlsym(library, "main");
  if (symbol == nullptr)
    throw EHostError(path + ": no entry point (neither VSTPluginMain nor main)");
  vst2::TEntryProc entry;
  static_assert(sizeof entry == sizeof symbol);
  // memcpy moves the object pointer into a function pointer, which a plain cast does not allow
  // portably. The static_assert guarantees the two sizes match.
  std::memcpy(&entry, &symbol, sizeof entry);

  // The recorder exists before the entry call, so the callbacks made during that call can be
  // recorded.
  auto recorder = std::make_shared<TCallbackRecorder>(options.answers);
  vst2::AEffect *effect;
  {
    callback_registry::TLoadingScope scope(recorder);
#if NIMBREL_X86
    // The control word is loaded before the entry, so the entry runs under the same setting that
    // PrepareCall applies to later calls.
    if (options.x87ControlWord)
      nimbrel::WriteX87ControlWord(*options.x87ControlWord);
#endif
    effect = entry(&RecordingHostCallback);
  }
  // Until a dispatcher is known, a failure only throws, and the unloader then closes the library.
  if (effect == nullptr)
    throw EHostError(path + ": the entry point returned no effect (null)");
  if (effect->magic != vst2::kEffectMagic)
    throw EHostError(path + ": wrong magic " + Hex(static_cast<std::uint32_t>(effect->magic)) +
                     " in the effect record (expected 'VstP')");
  if (effect->dispatcher == nullptr)
    throw EHostError(path + ": the effect record has no dispatcher");

  // The record looks like one; a plug-in rejected from here on is closed first.
  auto reject = [&](const std::string &why) {
    // From here the dispatcher exists, so the plug-in gets effClose before the exception; the
    // unloader still unloads the library afterwards.
    effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
    throw EHostError(path + ": " + why);
  };
  // One process entry is enough here; each Process method checks for its own entry when it is
  // called.
  if (effect->processReplacing == nullptr && effect->process == nullptr)
    reject("the effect record has no process entry");
  if (!CountIsSane(effect->numInputs, kMaxSaneChannels) || !CountIsSane(effect->numOutputs, kMaxSaneChannels))
    reject("absurd channel counts (" + std::to_string(effect->numInputs) + " inputs, " +
           std::to_string(effect->numOutputs) + " outputs)");
  if (!CountIsSane(effect->numParams, kMaxSaneParameters))
    reject("absurd parameter count " + std::to_string(effect->numParams));
  if (!CountIsSane(effect->numPrograms, kMaxSanePrograms))
    reject("absurd program count " + std::to_string(effect->numPrograms));
  if (effect->numParams > 0 && (effect->setParameter == nullptr || effect->getParameter == nullptr))
    reject("the effect record has parameters but no parameter entries");
  if (effect->numInputs < options.minInputs || effect->numOutputs < options.minOutputs)
    reject("fewer channels than asked: " + std::to_string(effect->numInputs) + " in, " +
           std::to_string(effect->numOutputs) + " out (need " + std::to_string(options.minInputs) + " in, " +
           std::to_string(options.minOutputs) + " out)");

  std::unique_ptr<TPlugin> plugin(new TPlugin());
  plugin->path_ = path;
  plugin->library_ = library;
  plugin->effect_ = effect;
  plugin->recorder_ = recorder;
  plugin->unload_ = options.unloadWhenDone;
  plugin->x87ControlWord_ = options.x87ControlWord;
  // This disarms the unloader, since the TPlugin now owns the library. Registration follows every
  // check, so a rejected record is never registered.
  unloader.handle = nullptr;
  callback_registry::Register(effect, recorder);
  return plugin;
}

TPlugin::~TPlugin() {
  // Destructors must not throw, so a failing Close is swallowed. The record is still unregistered,
  // and the library is unloaded only when asked.
  if (!closed_) {
    try {
      Close();
    } catch (...) {
    }
  }
  if (effect_)
    callback_registry::Unregister(effect_);
  if (library_ && unload_)
    ::dlclose(library_);
}

void TPlugin::PrepareCall() const {
#if NIMBREL_X86
  if (x87ControlWord_)
    nimbrel::WriteX87ControlWord(*x87ControlWord_);
#endif
}

void TPlugin::CheckAlive() const {
  if (closed_)
    throw EHostError(path_ + ": the plug-in is closed");
}

vst2::VstIntPtr TPlugin::Dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, void *ptr,
                                  float opt) {
  // Every dispatcher wrapper passes through here, so each one gets the closed check and the
  // control word.
  CheckAlive();
  PrepareCall();
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void TPlugin::Open() { Dispatch(vst2::effOpen); }

void TPlugin::Close() {
  if (closed_)
    return;
  // The editor is closed while the dispatcher is still usable. closed_ is set only after effClose
  // has returned.
  if (editorOpen_)
    CloseEditor();
  Dispatch(vst2::effClose);
  closed_ = true;
}

} // namespace nimbrel::host
