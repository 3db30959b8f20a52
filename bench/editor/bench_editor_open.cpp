// Editor opening as a host times it, on a real X11 display (a private Xvfb):
// a parent window is mapped, the plug-in is loaded through its entry, and its
// editor is opened into that window six times in one process: open request,
// one idle call, XSync on the host's connection (the first picture is on the
// server), then the close request, also timed. The first open of a process is
// the cold one; the other five are warm.
//
// Every measured process is a fresh child, so that each round has a cold open
// again; the rounds interleave the plug-ins and, with several --plugins
// folders, the builds compared, so that drift of the machine falls on all of
// them alike. Reported: best and median of the cold opens, of the warm opens,
// of the closes and of load (dlopen, entry, open request) over all rounds.
// With --automate a second host thread sets parameters without pause while
// the editor opens and closes, as a host playing automation does. With --dpi
// the server's resource database says Xft.dpi: N, as a desktop at another
// scale does (192: the editors open at 2x), and the host's window grows with it.
//
//   bench_editor_open [--rounds N] [--automate] [--dpi N] [--plugins DIR]...
//
// DIR holds Twirlix.so and Quorlin.so (default: this build's plug-in folder).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/Figures.h"
#include "host/HostLibrary.h"
#include "tests/support/XvfbSession.h"

namespace nimbrel::bench {
namespace {

constexpr int kOpens = 6;
int gDpi = 0; // Xft.dpi in the server's resource database; 0: none
const char *const kPlugins[] = {"Twirlix.so", "Quorlin.so"};

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// One child's figures, in milliseconds.
struct TSample {
  double load = 0;
  double opens[kOpens] = {};
  double closes[kOpens] = {};
};

// While it lives, a host thread that sets every parameter in turn without pause.
class TAutomation {
public:
  explicit TAutomation(vst2::AEffect *effect)
      : thread_([this, effect] {
          for (unsigned i = 0; !stop_.load(std::memory_order_relaxed); ++i) {
            const int count = effect->numParams > 0 ? effect->numParams : 1;
            effect->setParameter(effect, static_cast<vst2::VstInt32>(i % static_cast<unsigned>(count)),
                                 static_cast<float>(i % 101) / 100.0f);
          }
        }) {}
  ~TAutomation() {
    stop_ = true;
    thread_.join();
  }

private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// In the child: load the plug-in, open and close its editor kOpens times.
// Writes the figures as one line on `fd`; false on any failure.
bool MeasureInChild(const std::string &path, bool automate, int fd) {
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy)
    return false;
  const unsigned grow = gDpi > 96 ? static_cast<unsigned>((gDpi + 95) / 96) : 1u;
  const Window parent = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 500 * grow, 300 * grow, 0, 0, 0);
  XMapWindow(dpy, parent);
  XSync(dpy, False);
  void *handle = reinterpret_cast<void *>(static_cast<std::uintptr_t>(parent));

  TSample s;
  try {
    TClock::time_point t = TClock::now();
    auto plugin = host::TPlugin::Load(path);
    plugin->Open();
    s.load = MsSince(t);
    std::unique_ptr<TAutomation> automation;
    if (automate)
      automation = std::make_unique<TAutomation>(plugin->RawEffect());
    for (int i = 0; i < kOpens; ++i) {
      t = TClock::now();
      if (!plugin->OpenEditor(handle))
        return false;
      plugin->EditorIdle();
      XSync(dpy, False);
      s.opens[i] = MsSince(t);
      t = TClock::now();
      plugin->CloseEditor();
      XSync(dpy, False);
      s.closes[i] = MsSince(t);
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return false;
  }
  XDestroyWindow(dpy, parent);
  XCloseDisplay(dpy);

  std::string line = std::to_string(s.load);
  for (double v : s.opens)
    line += " " + std::to_string(v);
  for (double v : s.closes)
    line += " " + std::to_string(v);
  line += "\n";
  return write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

// Runs one measurement in a fresh child process; false when it failed.
bool MeasureOnce(const std::string &path, bool automate, TSample &out) {
  int fds[2];
  if (pipe(fds) != 0)
    return false;
  const pid_t child = fork();
  if (child < 0)
    return false;
  if (child == 0) {
    close(fds[0]);
    const bool ok = MeasureInChild(path, automate, fds[1]);
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  const char *p = text.c_str();
  char *end = nullptr;
  out.load = std::strtod(p, &end);
  for (double &v : out.opens)
    v = std::strtod(p = end, &end);
  for (double &v : out.closes)
    v = std::strtod(p = end, &end);
  return end != p;
}

struct TFigures {
  std::vector<double> load, cold, warm, close;
};

} // namespace
} // namespace nimbrel::bench

int main(int argc, char **argv) {
  using namespace nimbrel::bench;
  int rounds = 5;
  bool automate = false;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--automate"))
      automate = true;
    else if (!std::strcmp(argv[i], "--dpi") && i + 1 < argc)
      gDpi = std::max(0, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--plugins") && i + 1 < argc)
      folders.emplace_back(argv[++i]);
    else if (!std::strncmp(argv[i], "--benchmark", 11))
      continue; // `./run bench` hands Google Benchmark's flags to every benchmark
    else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--automate] [--dpi N] [--plugins DIR]...\n", argv[0]);
      return 2;
    }
  }
  if (folders.empty())
    folders.emplace_back(NIMBREL_PLUGIN_DIR);

  nimbrel::test::x11test::TXvfbSession server;
  if (server.CurrentState() != nimbrel::test::x11test::TXvfbSession::TState::kRunning) {
    std::fprintf(stderr, "no display: %s\n", server.Problem().c_str());
    return 1;
  }
  if (gDpi > 0) {
    // A property of the root window outlives the connection that set it.
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
      std::fprintf(stderr, "no display to set Xft.dpi on\n");
      return 1;
    }
    const std::string database = "Xft.dpi:\t" + std::to_string(gDpi) + "\n";
    XChangeProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(database.data()), static_cast<int>(database.size()));
    XSync(dpy, False);
    XCloseDisplay(dpy);
  }

  // Every (folder, plug-in) pair once per round, in an order that rotates.
  std::vector<std::string> paths;
  for (const std::string &folder : folders)
    for (const char *plugin : kPlugins)
      paths.push_back(folder + "/" + plugin);
  std::map<std::string, TFigures> figures;
  for (int r = 0; r < rounds; ++r)
    for (std::size_t k = 0; k < paths.size(); ++k) {
      const std::string &path = paths[(k + static_cast<std::size_t>(r)) % paths.size()];
      TSample s;
      if (!MeasureOnce(path, automate, s)) {
        std::fprintf(stderr, "%s: the measurement failed\n", path.c_str());
        return 1;
      }
      TFigures &f = figures[path];
      f.load.push_back(s.load);
      f.cold.push_back(s.opens[0]);
      f.warm.insert(f.warm.end(), s.opens + 1, s.opens + kOpens);
      f.close.insert(f.close.end(), s.closes, s.closes + kOpens);
    }

  std::printf("editor open (open, one idle, XSync) on Xvfb, %d rounds of one process each, "
              "%d opens per process%s%s; ms, best / median\n",
              rounds, kOpens, automate ? ", a host thread automating meanwhile" : "",
              gDpi > 0 ? (", Xft.dpi " + std::to_string(gDpi)).c_str() : "");
  std::printf("%-60s %15s %15s %15s %15s\n", "plug-in", "load+construct", "cold open", "warm open", "close");
  for (const std::string &path : paths) {
    const TFigures &f = figures[path];
    std::printf("%-60s %6.2f / %6.2f %6.2f / %6.2f %6.2f / %6.2f %6.2f / %6.2f\n", path.c_str(), Best(f.load),
                Median(f.load), Best(f.cold), Median(f.cold), Best(f.warm), Median(f.warm), Best(f.close),
                Median(f.close));
  }
  return 0;
}
