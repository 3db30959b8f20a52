#pragma once
// An LV2 edition's description, as its Turtle files state it: read from the
// module's own settings (names, units, ranges, current values, programs) by
// DescribeModule, completed with what only the edition knows (URIs, the
// plug-in class, which controls are whole numbers or enumerations and their
// scale points), and written out by WriteBundleTurtle.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace nimbrel::vst2 {
class TVSTModule;
struct AEffect;
}

namespace nimbrel::lv2 {

struct TScalePoint {
  float Value;
  std::string Label;
};

struct TControlPort {
  std::string Symbol, Name, Units;
  float Min = 0, Max = 1, Default = 0;
  bool Integer = false, Enumeration = false;
  std::vector<TScalePoint> ScalePoints;
};

struct TAudioPort {
  std::string Symbol, Name;
  bool Input = true;
};

struct TPreset {
  std::string Uri, Label;
  std::vector<float> Values; // one per control port, in port order
};

struct TPluginDescription {
  std::string Uri, UiUri, Name, PluginClass; // class: a term of lv2core, e.g. "lv2:AnalyserPlugin"
  std::string Binary;                        // file name of the binary inside the bundle
  std::string VendorName, VendorHome;
  std::int32_t MinorVersion = 0, MicroVersion = 0;
  std::vector<TControlPort> Controls; // ports 0 .. P-1
  std::vector<TAudioPort> Audio;      // ports P .. : inputs, then outputs
  std::vector<TPreset> Presets;
};

// Reads the module's description: controls (symbol from the display name,
// name, units, Min, Max, default the current value), the channels, and one
// preset per program (URI `Uri#preset-<label as symbol>`). `uri` names the
// plug-in.
TPluginDescription DescribeModule(vst2::TVSTModule &module, const std::string &uri);

// The module's display text for parameter `index` at `value` (set through the
// host's path); the current value is put back afterwards.
std::string DisplayAt(vst2::TVSTModule &module, std::int32_t index, float value);

// A lower-case symbol: letters and digits kept, every other run of characters
// one '_' (none at either end).
std::string Symbol(const std::string &text);

// Writes manifest.ttl, <Name>.ttl and presets.ttl into `bundleDir`. Throws
// std::runtime_error when a file cannot be written.
void WriteBundleTurtle(const TPluginDescription &description, const std::string &bundleDir);

// What a bundle's build-time Turtle tool says of its plug-in beyond the
// module's settings.
struct TTurtleTool {
  vst2::AEffect *(*MakeEffect)(); // the module, made as its entry makes it
  std::string Uri, UiUri, PluginClass, Binary;
  // Adds what only the plug-in knows (scale points, enumerations).
  std::function<void(vst2::TVSTModule &, TPluginDescription &)> Complete;
};

// The whole of a Turtle tool's main(): `tool BUNDLE_DIR` makes the module,
// describes it (vendor home: the vendor's web address), completes and writes
// the bundle's Turtle files, and closes the module. Exit status 0, 1 on an
// error (told on stderr), 2 on a wrong command line.
int RunTurtleTool(int argc, char **argv, const TTurtleTool &tool);

} // namespace nimbrel::lv2
