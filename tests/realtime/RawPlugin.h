#pragma once
// The built plug-ins loaded through their exported entry with a host callback
// of the test's own (the host library's recording callback allocates and
// never waits, and these tests need one that does neither or waits on
// purpose), and the few calls the tests make through the effect record.
#include <cstdint>
#include <string>
#include <vector>

#include "vst2/HeadlessDispatch.h"
#include "vst2/VstAbi.h"

namespace nimbrel::test {

namespace realtime {

enum class TKind { kTwirlix, kQuorlin };
const char *Name(TKind kind);
std::string PathOf(TKind kind);
inline const TKind kBothPlugins[] = {TKind::kTwirlix, TKind::kQuorlin};

class TRawPlugin {
public:
  // Loads the plug-in and calls its entry with `host`; the record is null
  // (and the test told) when that fails.
  TRawPlugin(TKind kind, vst2::THostCallback host);
  ~TRawPlugin(); // effClose, when the record is still open
  TRawPlugin(const TRawPlugin &) = delete;
  TRawPlugin &operator=(const TRawPlugin &) = delete;

  vst2::AEffect *Effect() const { return effect_; }
  vst2::VstIntPtr Dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index = 0, vst2::VstIntPtr value = 0,
                           void *ptr = nullptr, float opt = 0.0f) const;
  // Opens the editor on the headless backend; true when it opened.
  bool OpenHeadlessEditor() const;
  // A press and release of the left button at (x, y) of the headless editor.
  void Click(int x, int y) const;
  // Parameter `index` set in its own units through the host's text request.
  bool SetFromText(int index, const std::string &text) const;

private:
  void *library_ = nullptr;
  vst2::AEffect *effect_ = nullptr;
};

// Stereo blocks with stable channel pointers, as a host hands them over.
struct TBlock {
  explicit TBlock(int frames);
  int frames;
  std::vector<float> in[2], out[2];
  float *ins[2];
  float *outs[2];
};

} // namespace realtime

} // namespace nimbrel::test
