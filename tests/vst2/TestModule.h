#pragma once
// A tiny plug-in built on the framework, made with the recording host, so
// that the tests drive the framework through the effect record as a host does.
//
// Parameters: 0 "Gain" dB -12..12, 1 "Count" 1..32 (custom display),
// 2 "Speed" Hz 0..13, 3 "Tiny" 1e-7..0.49999991 (not automatable).
// Programs: "Alpha", "Beta", "Gamma"; OnInitialize stores their values.
// Every handler and every host call appends a line to Log().
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/Module.h"
#include "tests/support/RecordingHost.h"
#include "vst2/Vst2Effect.h"

namespace nimbrel::test {

namespace vst2test {

std::vector<std::string> &Log();
void ClearLog();
std::string Fmt(float v); // shortest round-trip text of a float, for log lines

// What the test module does, set before the module is made.
struct TOptions {
  bool variant2 = false; // build on TVST2Module (the second framework copy)
  bool overwritePrograms = true;
  int throwInChangeOf = -1;  // this parameter's handler throws
  int echoFromChangeOf = -1; // this parameter's handler calls SetParameterAutomated(itself, value + 1)
  bool throwInCreate = false;
  bool throwInConstructor = false;
  bool attachFails = false;
  bool editOpenReturnsNull = false;
  bool probeOverlap = false;      // change handlers count how often two of them overlap
  int holdChangeOf = -1;          // this parameter's handler, the first time it runs, waits at Gate()
  bool setFromRateChange = false; // the sample-rate handler calls SetParameterAutomated(2, 5)
  bool hasVu = false;             // assign OnGetVU, answering `vu`
  bool noRoutine = false;         // the sheet names no processing routine
  float vu = 0.0f;
  std::string longDisplay; // when set, parameter 2 displays this text
  std::vector<std::string> canDos{"plugAsChannelInsert", "plugAsSend", "2in2out"};
};
TOptions &Options();
std::atomic<int> &Overlaps();

// Where a held handler waits (Options().holdChangeOf) until the test lets it go.
class TGate {
public:
  // Disarmed: the handler passes (module construction runs every handler).
  void Reset() { entered_ = false, released_ = false, spent_ = true; }
  void Arm() { entered_ = false, released_ = false, spent_ = false; }
  // In the handler: the first time after Arm only, says it is in and waits.
  void Pass();
  // In the test: waits until the handler is in; lets it go.
  void AwaitEntered() const;
  void Release() { released_ = true; }

private:
  std::atomic<bool> entered_{false}, released_{false}, spent_{false};
};
TGate &Gate();

// The host the test module is made with (tests/support/RecordingHost.h).
// Each call also appends "host <opcode> <index> <opt>" to Log() while
// LogHostCalls() (false in threaded tests: Log() is for one thread).
TRecordingHost &Host();
bool &LogHostCalls();
inline std::vector<host::TCallbackRecord> HostCalls() { return Host().Calls().Records(); }

// The editor window the test module opens: 454 x 237 times the host's scale
// (1 without one), or the size IdleSize() gives it at an idle call.
class TTestEditor : public plugin::IEditorWindow {
public:
  TTestEditor();
  ~TTestEditor() override;
  int ClientWidth() const override { return width_; }
  int ClientHeight() const override { return height_; }
  void SetHostScale(double scale) override;
  // While not {0, 0}: the size the window takes by itself at each idle call.
  static std::pair<int, int> &IdleSize();
  bool AttachToParent(void *parent, bool headless) override;
  void RequestRepaint() override;
  void Idle() override;
  std::intptr_t HeadlessRequest(std::int32_t request, std::intptr_t value, void *ptr) override;
  static int &Alive();

private:
  int width_ = 454, height_ = 237;
};

// Through the entry glue, its calls going to Host() (`host` is what the module
// is handed: a test may give another, or none).
vst2::AEffect *MakeEffect(vst2::THostCallback host = TRecordingHost::Callback());
inline vst2::VstIntPtr Dispatch(vst2::AEffect *e, vst2::VstInt32 opcode, vst2::VstInt32 index = 0,
                                vst2::VstIntPtr value = 0, void *ptr = nullptr, float opt = 0.0f) {
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// Resets options, log and host before each test; closes the record after it.
class TModuleTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  void Open(); // makes `effect` (after options are set)
  void Close();
  plugin::TVSTModule &Module() { return *vst2::ModuleOf(effect); }
  std::string Text(vst2::VstInt32 opcode, vst2::VstInt32 index);
  vst2::AEffect *effect = nullptr;
};

// The record already made with the default options, the log and the host
// calls of opening it forgotten: what a test of one request starts from.
class TOpenedModuleTest : public TModuleTest {
protected:
  void SetUp() override;
};

} // namespace vst2test

} // namespace nimbrel::test
