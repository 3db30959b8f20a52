// Loading and constructing a plug-in as a host that scans or instantiates it:
// dlopen (the library's start-up code runs here: for Twirlix the display
// font's temporary file is written and registered), the entry call (the module
// is constructed: programs, parameters, the initial filter design), the close
// request (the module is destroyed) and dlclose (the font removed, its file
// deleted, the library unmapped). Each phase is timed on its own, many times;
// the plug-ins given are loaded in turn, so that drift of the machine falls on
// all of them alike. Reported: best and median per phase, in microseconds.
//
//   bench_load_construct [--rounds N] [--with-x11] PLUGIN.so...
//
// --with-x11 loads libX11 into the process first, as a host with a window on
// X11 has it: the plug-ins' own dependency then costs nothing to load.
// Without plug-in arguments: this build's Twirlix.so and Quorlin.so.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "vst2/VstAbi.h"

namespace nimbrel::bench {
namespace {

using TClock = std::chrono::steady_clock;

double UsSince(TClock::time_point &start) {
  const TClock::time_point now = TClock::now();
  const double us = std::chrono::duration<double, std::micro>(now - start).count();
  start = now;
  return us;
}

vst2::VstIntPtr NIMBREL_VSTCALL Host(vst2::AEffect *, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void *,
                                     float) {
  return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

enum TPhase { kOpen, kEntry, kClose, kUnload, kTotal, kPhases };
const char *const kPhaseNames[kPhases] = {"dlopen", "entry", "close", "dlclose", "total"};

// One load-construct-close-unload cycle; false when the plug-in fails.
bool Cycle(const std::string &path, double (&us)[kPhases]) {
  TClock::time_point t = TClock::now();
  const TClock::time_point start = t;
  void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  us[kOpen] = UsSince(t);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return false;
  }
  void *symbol = dlsym(library, "VSTPluginMain");
  if (!symbol)
    symbol = dlsym(library, "main");
  vst2::TEntryProc entry = nullptr;
  static_assert(sizeof entry == sizeof symbol);
  std::memcpy(&entry, &symbol, sizeof entry);
  vst2::AEffect *effect = entry ? entry(Host) : nullptr;
  us[kEntry] = UsSince(t);
  if (effect)
    effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
  us[kClose] = UsSince(t);
  dlclose(library);
  us[kUnload] = UsSince(t);
  us[kTotal] = std::chrono::duration<double, std::micro>(t - start).count();
  return effect != nullptr;
}

} // namespace
} // namespace nimbrel::bench

int main(int argc, char **argv) {
  using namespace nimbrel::bench;
  int rounds = 200;
  bool withX11 = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--with-x11"))
      withX11 = true;
    else if (!std::strncmp(argv[i], "--benchmark", 11))
      continue; // `./run bench` hands Google Benchmark's flags to every benchmark
    else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: %s [--rounds N] [--with-x11] PLUGIN.so...\n", argv[0]);
      return 2;
    } else
      paths.emplace_back(argv[i]);
  }
  if (paths.empty())
    paths = {std::string(NIMBREL_PLUGIN_DIR) + "/Twirlix.so", std::string(NIMBREL_PLUGIN_DIR) + "/Quorlin.so"};
  if (withX11 && !dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL)) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }

  std::vector<std::vector<std::vector<double>>> times(paths.size(), std::vector<std::vector<double>>(kPhases));
  for (int r = 0; r < rounds; ++r)
    for (std::size_t p = 0; p < paths.size(); ++p) {
      double us[kPhases];
      if (!Cycle(paths[p], us)) {
        std::fprintf(stderr, "%s: no effect from the entry\n", paths[p].c_str());
        return 1;
      }
      for (int k = 0; k < kPhases; ++k)
        times[p][static_cast<std::size_t>(k)].push_back(us[k]);
    }

  std::printf("load and construct, %d rounds%s; us, best / median\n", rounds,
              withX11 ? ", libX11 already loaded" : ", libX11 not loaded before");
  std::printf("%-50s", "plug-in");
  for (const char *name : kPhaseNames)
    std::printf(" %17s", name);
  std::printf("\n");
  for (std::size_t p = 0; p < paths.size(); ++p) {
    std::printf("%-50s", paths[p].c_str());
    for (const std::vector<double> &v : times[p])
      std::printf(" %7.0f / %7.0f", Best(v), Median(v));
    std::printf("\n");
  }
  return 0;
}
