// Host requests made on the editor's thread always return, whatever another
// thread changed just before: the built plug-in, loaded through its entry,
// opens its editor into a real X11 window (a private Xvfb server); a second
// thread sets a parameter; then, before the editor's next idle call, the
// thread that opened the editor sends one request (sample rate, block size,
// program, suspend, resume, editor close).
//
// A request that waits for itself never comes back, and a hung thread cannot
// be joined: every step runs under a watchdog that, when the step has not
// returned after a few seconds, says which case and step hung and ends the
// process (_exit), so that the test fails at once instead of holding the run
// until the test runner's own time-out. Every test here starts threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/realtime/RawPlugin.h"
#include "tests/support/X11EditorTest.h"

namespace nimbrel::test {

namespace realtime {
namespace {

using namespace std::chrono_literals;

// Long enough for any of these requests on a loaded machine, sanitizers
// included (they take milliseconds); short enough to fail fast on a hang.
constexpr auto kHangLimit = 5s;

vst2::VstIntPtr NIMBREL_VSTCALL QuietHost(vst2::AEffect *, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr,
                                          void *, float) {
  return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

// Ends the process when the step it guards has not returned in time: the
// case and the step go to stderr, the X server is stopped, then _exit(1).
class TWatchdog {
public:
  explicit TWatchdog(std::string what) : what_(std::move(what)), thread_([this] { Watch(); }) {}
  ~TWatchdog() {
    {
      std::lock_guard lock(mutex_);
      returned_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  TWatchdog(const TWatchdog &) = delete;
  TWatchdog &operator=(const TWatchdog &) = delete;

private:
  void Watch() {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, kHangLimit, [this] { return returned_; }))
      return;
    std::fprintf(stderr, "\nHANG: %s did not return within %lld s; ending the test process\n", what_.c_str(),
                 static_cast<long long>(kHangLimit.count()));
    std::fflush(stderr);
    x11test::TX11EditorTest::StopServer();
    _exit(1);
  }

  std::string what_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool returned_ = false;
  std::thread thread_;
};

// `step` under a watchdog.
template <class F> void Guarded(const std::string &what, F &&step) {
  TWatchdog watchdog(what);
  step();
}

struct TSet {
  int index;
  float value; // the host's 0..1 scale
};

// What the other thread changes, and what is set (on the test's thread,
// before the editor opens) for that change to mean something.
struct TChange {
  const char *name;
  std::vector<TSet> before;
  TSet change;
};

enum class TRequest { kSampleRate, kBlockSize, kProgram, kSuspend, kResume, kEditorClose };
const TRequest kRequests[] = {TRequest::kSampleRate, TRequest::kBlockSize, TRequest::kProgram,
                              TRequest::kSuspend,    TRequest::kResume,    TRequest::kEditorClose};

const char *RequestName(TRequest r) {
  switch (r) {
  case TRequest::kSampleRate:
    return "SampleRate";
  case TRequest::kBlockSize:
    return "BlockSize";
  case TRequest::kProgram:
    return "Program";
  case TRequest::kSuspend:
    return "Suspend";
  case TRequest::kResume:
    return "Resume";
  case TRequest::kEditorClose:
    return "EditorClose";
  }
  return "?";
}

// Twirlix: Coefficients 0, Process Type 1, LFO Speed 2, TBW 3. A TBW change
// designs both splitters at the stored coefficient count: 32 (1.0) is the
// longest design. Quorlin: Mode 0 (Peak 0, RMS 1).
const std::vector<TChange> &ChangesOf(TKind kind) {
  static const std::vector<TChange> twirlix = {
      {"LfoSpeed073", {}, {2, 0.73f}},
      {"LfoSpeed005", {}, {2, 0.05f}},
      {"Tbw32Coefficients", {{0, 1.0f}}, {3, 0.3f}},
      {"ProcessType10", {}, {1, 1.0f}},
  };
  static const std::vector<TChange> quorlin = {
      {"ModeRms", {}, {0, 1.0f}},
      {"ModePeak", {{0, 1.0f}}, {0, 0.0f}},
  };
  return kind == TKind::kTwirlix ? twirlix : quorlin;
}

struct TCase {
  TKind kind;
  TChange change;
  TRequest request;
};

std::vector<TCase> AllCases() {
  std::vector<TCase> cases;
  for (TKind kind : kBothPlugins)
    for (const TChange &change : ChangesOf(kind))
      for (TRequest request : kRequests)
        cases.push_back({kind, change, request});
  return cases;
}

std::string CaseName(const TCase &c) {
  return std::string(Name(c.kind)) + "_" + c.change.name + "_" + RequestName(c.request);
}

void PrintTo(const TCase &c, std::ostream *os) { *os << CaseName(c); }

class RequestsNeverHangThreads : public x11test::TX11EditorTest, public testing::WithParamInterface<TCase> {
protected:
  RequestsNeverHangThreads() : TX11EditorTest(600, 400) {}
};

INSTANTIATE_TEST_SUITE_P(Cases, RequestsNeverHangThreads, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<TCase> &info) { return CaseName(info.param); });

TEST_P(RequestsNeverHangThreads, ReturnsAfterAChangeFromAnotherThread) {
  const TCase &c = GetParam();
  const std::string name = std::string(Name(c.kind)) + ", " + c.change.name + " set from another thread, then " +
                           RequestName(c.request) + " on the editor's thread";
  std::unique_ptr<TRawPlugin> plugin;
  Guarded(name + ": loading the plug-in", [&] { plugin = std::make_unique<TRawPlugin>(c.kind, &QuietHost); });
  ASSERT_NE(plugin->Effect(), nullptr);
  vst2::AEffect *e = plugin->Effect();

  // Editor open on this thread, settled by idle calls, as a host has it.
  vst2::VstIntPtr opened = 0;
  Guarded(name + ": opening the editor", [&] {
    for (const TSet &s : c.change.before)
      e->setParameter(e, s.index, s.value);
    if (c.request == TRequest::kResume)
      plugin->Dispatch(vst2::effMainsChanged, 0, 0);
    opened = plugin->Dispatch(vst2::effEditOpen, 0, 0, ParentHandle());
  });
  ASSERT_EQ(opened, 1) << "the editor did not open";
  Guarded(name + ": idle calls after the open", [&] {
    for (int i = 0; i < 10; ++i) {
      plugin->Dispatch(vst2::effEditIdle);
      XSync(dpy, False);
      std::this_thread::sleep_for(5ms);
    }
  });

  // The change, on a thread of its own; the editor has not idled since.
  float stored = 0.0f; // the value as the plug-in keeps it (in its own units, rounded back)
  Guarded(name + ": the change on the other thread", [&] {
    std::thread other([&] {
      e->setParameter(e, c.change.change.index, c.change.change.value);
      stored = e->getParameter(e, c.change.change.index);
    });
    other.join();
  });

  Guarded(name + ": the request", [&] {
    switch (c.request) {
    case TRequest::kSampleRate:
      plugin->Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
      break;
    case TRequest::kBlockSize:
      plugin->Dispatch(vst2::effSetBlockSize, 0, 1024);
      break;
    case TRequest::kProgram:
      plugin->Dispatch(vst2::effSetProgram, 0, e->numPrograms - 1);
      break;
    case TRequest::kSuspend:
      plugin->Dispatch(vst2::effMainsChanged, 0, 0);
      break;
    case TRequest::kResume:
      plugin->Dispatch(vst2::effMainsChanged, 0, 1);
      break;
    case TRequest::kEditorClose:
      plugin->Dispatch(vst2::effEditClose);
      break;
    }
  });

  // What the request leaves: the program asked for; elsewhere the value the
  // other thread set (an editor showing it does not send it back changed).
  if (c.request == TRequest::kProgram)
    EXPECT_EQ(plugin->Dispatch(vst2::effGetProgram), e->numPrograms - 1);
  else
    EXPECT_EQ(e->getParameter(e, c.change.change.index), stored);

  // The editor goes on serving and closes; the plug-in closes.
  Guarded(name + ": idle calls and closing after the request", [&] {
    if (c.request != TRequest::kEditorClose) {
      for (int i = 0; i < 5; ++i) {
        plugin->Dispatch(vst2::effEditIdle);
        XSync(dpy, False);
      }
      plugin->Dispatch(vst2::effEditClose);
    }
    XSync(dpy, False);
  });
  EXPECT_TRUE(Children().empty()) << "the editor's window stayed after the close request";
  Guarded(name + ": closing the plug-in", [&] { plugin.reset(); });
}

} // namespace
} // namespace realtime

} // namespace nimbrel::test
