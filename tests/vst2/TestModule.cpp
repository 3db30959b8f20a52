/*
 * Backs the tests with shared state and a small module built on the framework. Log, Options,
 * Overlaps, Gate, the host and the editor's counters are function-local statics, so every test
 * sees the same objects, and TModuleTest::SetUp resets each one before a test runs. MakeEffect
 * hands the entry glue a factory that builds TTestModule over one of two base classes. The
 * module's handlers read the options and append to Log. A test therefore sets Options() before
 * Open() and then reads the log to see which handlers ran and in what order.
 */
#include "TestModule.h"

#include "vst2/Vst2Effect.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace nimbrel::test {

namespace vst2test {

// Built on first use and shared by handlers, editors and the host observer. It takes no lock, so
// only one thread may append at a time.
std::vector<std::string> &Log() {
  static std::vector<std::string> log;
  return log;
}
void ClearLog() { Log().clear(); }

std::string Fmt(float v) {
  char buf[32];
  // to_chars with no format gives the shortest text that reads back as the same float: 0.2f gives
  // "0.2" and 48000.0f gives "48000". 32 bytes is more than any such text needs.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

TOptions &Options() {
  static TOptions options;
  return options;
}

std::atomic<int> &Overlaps() {
  static std::atomic<int> overlaps{0};
  return overlaps;
}

TGate &Gate() {
  static TGate gate;
  return gate;
}
void TGate::Pass() {
  // exchange tests and sets spent_ in one step, so only the first caller after Arm waits. Later
  // callers, and any caller after Reset, return at once.
  if (spent_.exchange(true))
    return;
  // Set before spinning, so that AwaitEntered in the test returns while this handler is still
  // held.
  entered_ = true;
  while (!released_)
    std::this_thread::yield();
}
void TGate::AwaitEntered() const {
  while (!entered_)
    std::this_thread::yield();
}

namespace {
std::atomic<int> gInFlight{0};

// Holds the handler open for a moment so that an unserialised second caller
// would be caught inside it.
void ProbeOverlap() {
  // fetch_add returns the count before this entry, so a value above zero means another handler is
  // already inside.
  if (gInFlight.fetch_add(1) > 0)
    Overlaps().fetch_add(1);
  std::atomic<int> spin{0};
  // 2000 relaxed increments widen the window in which a second, unserialised caller would be
  // counted.
  while (spin.fetch_add(1, std::memory_order_relaxed) < 2000) {
  }
  gInFlight.fetch_sub(1);
}
} // namespace

TRecordingHost &Host() {
  // Never destroyed: at exit it would hand its records back to the host
  // library's registry, which may already be gone by then.
  static TRecordingHost *const host = new TRecordingHost;
  return *host;
}
bool &LogHostCalls() {
  static bool log = true;
  return log;
}

int &TTestEditor::Alive() {
  static int alive = 0;
  return alive;
}
TTestEditor::TTestEditor() {
  ++Alive();
  Log().push_back("editor made");
}
TTestEditor::~TTestEditor() {
  --Alive();
  Log().push_back("editor freed");
}
bool TTestEditor::AttachToParent(void *parent, bool headless) {
  Log().push_back(std::string("attach ") + (parent ? "parent" : "null") + (headless ? " headless" : ""));
  return !Options().attachFails;
}
void TTestEditor::SetHostScale(double scale) {
  // A scale of zero or below counts as none. With a scale of 1.5, 454 x 1.5 = 681 and 237 x 1.5 =
  // 355.5, which lround makes 356.
  const double factor = scale > 0 ? scale : 1.0;
  width_ = static_cast<int>(std::lround(454 * factor));
  height_ = static_cast<int>(std::lround(237 * factor));
}
std::pair<int, int> &TTestEditor::IdleSize() {
  static std::pair<int, int> size{0, 0};
  return size;
}
void TTestEditor::RequestRepaint() { Log().push_back("repaint"); }
void TTestEditor::Idle() {
  Log().push_back("idle");
  // {0, 0} means no idle size is set, so the window keeps its current size.
  if (IdleSize() != std::pair{0, 0})
    std::tie(width_, height_) = IdleSize();
}
std::intptr_t TTestEditor::HeadlessRequest(std::int32_t request, std::intptr_t value, void *ptr) {
  Log().push_back("headless " + std::to_string(request) + " " + std::to_string(value) + (ptr ? " ptr" : ""));
  return 7;
}

namespace {

// Copies n samples on each of two channels; the routine assumes exactly two inputs and two
// outputs.
void CopyRoutine(plugin::TVSTModule &, const float *const *in, float *const *out, std::int32_t n) {
  for (int c = 0; c < 2; ++c)
    for (std::int32_t i = 0; i < n; ++i)
      out[c][i] = in[c][i];
}

// A template, so the same settings are built over either plugin::TVSTModule or
// plugin::TVST2Module, as MakeEffect chooses from Options().variant2.
template <class Base> class TTestModule : public Base {
public:
  TTestModule() {
    const TOptions &o = Options();
    // Throws before ApplySettings, so no settings reach the base class.
    if (o.throwInConstructor)
      throw std::runtime_error("no module");
    plugin::TModuleSettings s;
    s.Flags = plugin::effFlagsHasEditor | plugin::effFlagsCanReplacing;
    s.UniqueID = plugin::FourCC('T', 's', 't', 'M');
    s.EffectName = "Testmodule";
    s.ProductName = "Not reported";
    s.VendorName = "Test Vendor";
    s.VendorVersion = 3;
    s.PlugCategory = plugin::kPlugCategEffect;
    s.CanDos = o.canDos;
    s.OverwritePrograms = o.overwritePrograms;
    s.Programs = {{"Alpha"}, {"Beta"}, {"Gamma"}};
    s.ParameterProperties = {
        {.DisplayName = "Gain", .Units = "dB", .Min = -12.0f, .Max = 12.0f},
        {.DisplayName = "Count", .Min = 1.0f, .Max = 32.0f},
        {.DisplayName = "Speed", .Units = "Hz", .Min = 0.0f, .Max = 13.0f},
        {.DisplayName = "Tiny", .Units = "Rad", .Min = 1.0e-7f, .Max = 0.49999991f, .CanBeAutomated = false},
    };
    // Every parameter shares Change, which tells them apart by index.
    for (auto &p : s.ParameterProperties)
      p.OnParameterChange = plugin::Bind(this, &TTestModule::Change);
    // Truncates the current value, so 16.5 shows as "count 16". The index argument is ignored
    // because the lambda always reads parameter 1.
    s.ParameterProperties[1].OnCustomParameterDisplay = [](plugin::TVSTModule &m, std::int32_t, std::string &t) {
      t = "count " + std::to_string(static_cast<int>(m.GetParameter(1)));
    };
    if (!o.longDisplay.empty())
      s.ParameterProperties[2].OnCustomParameterDisplay = [](plugin::TVSTModule &, std::int32_t, std::string &t) {
        t = Options().longDisplay;
      };
    s.OnInitialize = [this](plugin::TVSTModule &) {
      Log().push_back("initialize");
      // Rows are the programs Alpha, Beta and Gamma; columns are parameters 0 to 3.
      const float values[3][4] = {{0, 8, 0.5f, 0.01f}, {6, 16, 2, 0.1f}, {-6, 24, 13, 0.2f}};
      for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 4; ++i)
          this->SetProgramValue(p, i, values[p][i]);
    };
    s.OnCreate = [this](plugin::TVSTModule &) {
      Log().push_back("create program " + std::to_string(this->CurrentProgram()));
      if (Options().throwInCreate)
        throw std::runtime_error("create failed");
      Log().push_back("create done");
    };
    s.OnDestroy = [](plugin::TVSTModule &) { Log().push_back("destroy"); };
    s.OnSampleRateChange = [](plugin::TVSTModule &m, float rate) {
      Log().push_back("rate " + Fmt(rate) + " module " + Fmt(m.SampleRate()));
      if (Options().setFromRateChange)
        m.SetParameterAutomated(2, 5.0f);
    };
    s.OnEditOpen = [this](plugin::TVSTModule &, std::unique_ptr<plugin::IEditorWindow> &gui, void *) {
      // Logs whether EditorForm is already set at the moment the handler runs.
      Log().push_back(std::string("open handler, form ") + (this->EditorForm() ? "set" : "empty"));
      if (!Options().editOpenReturnsNull)
        gui = std::make_unique<TTestEditor>();
    };
    s.OnEditClose = [this](plugin::TVSTModule &) {
      Log().push_back(std::string("close handler, form ") + (this->EditorForm() ? "set" : "empty"));
    };
    if (o.hasVu)
      s.OnGetVU = [](plugin::TVSTModule &, float &vu) { vu = Options().vu; };
    // One routine serves both process entries; with noRoutine neither is set.
    if (!o.noRoutine)
      s.OnProcess = s.OnProcessReplacing = &CopyRoutine;
    this->ApplySettings(std::move(s));
  }

  ~TTestModule() override { Log().push_back("deleted"); }

private:
  // With probeOverlap, the handler only measures overlap and never touches Log(), which threaded
  // storms need. Otherwise it logs, then may hold at the gate, then may throw, then may echo, in
  // that order. A throw skips the echo.
  void Change(plugin::TVSTModule &sender, std::int32_t index, float &value) {
    if (Options().probeOverlap) {
      ProbeOverlap();
      return;
    }
    // The " foreign" suffix appears when the sender is a module other than this one.
    Log().push_back("change " + std::to_string(index) + " " + Fmt(value) + (&sender == this ? "" : " foreign"));
    if (index == Options().holdChangeOf)
      Gate().Pass();
    if (index == Options().throwInChangeOf)
      throw plugin::EModuleError("handler failed");
    if (index == Options().echoFromChangeOf)
      this->SetParameterAutomated(index, value + 1.0f);
  }
};

} // namespace

vst2::AEffect *MakeEffect(vst2::THostCallback host) {
  // The factory ignores the callback that Make passes and builds with the captured `host`, so a
  // test can give the module another callback or none.
  return Host().Make([host](vst2::THostCallback) {
    if (Options().variant2)
      return vst2::CreateEffect<TTestModule<plugin::TVST2Module>>(host);
    return vst2::CreateEffect<TTestModule<plugin::TVSTModule>>(host);
  });
}

// Every shared static outlives a single test, so each is reset here. The observer is installed
// afresh and logs only while LogHostCalls() is true.
void TModuleTest::SetUp() {
  Options() = TOptions{};
  ClearLog();
  Host().Calls().SetAnswers({});
  Host().Calls().Clear();
  LogHostCalls() = true;
  Host().Calls().SetObserver([](const host::TCallbackRecord &call) {
    if (LogHostCalls())
      Log().push_back("host " + std::to_string(call.opcode) + " " + std::to_string(call.index) + " " + Fmt(call.opt));
  });
  TTestEditor::Alive() = 0;
  TTestEditor::IdleSize() = {0, 0};
  Overlaps() = 0;
  Gate().Reset();
}

// Clearing the log and host calls after Open leaves only what the test itself causes.
void TOpenedModuleTest::SetUp() {
  TModuleTest::SetUp();
  Open();
  ClearLog();
  Host().Calls().Clear();
}

void TModuleTest::TearDown() {
  Close();
  // Checked after Close, so an editor still alive here was not freed by effClose.
  EXPECT_EQ(TTestEditor::Alive(), 0) << "an editor window leaked";
}

void TModuleTest::Open() {
  effect = MakeEffect();
  ASSERT_NE(effect, nullptr);
}

void TModuleTest::Close() {
  // Setting effect to null makes a second Close, as in tests that reopen, do nothing.
  if (effect != nullptr)
    Dispatch(effect, vst2::effClose);
  effect = nullptr;
}

std::string TModuleTest::Text(vst2::VstInt32 opcode, vst2::VstInt32 index) {
  // Zeroed, so a request that writes nothing reads back as an empty string.
  char buf[256] = {};
  Dispatch(effect, opcode, index, 0, buf);
  return buf;
}

} // namespace vst2test

} // namespace nimbrel::test
