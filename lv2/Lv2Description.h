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
  float value;
  std::string label;
};

struct TControlPort {
  std::string symbol, name, units;
  float min = 0, max = 1, defaultValue = 0;
  bool integer = false, enumeration = false;
  std::vector<TScalePoint> scalePoints;
};

struct TAudioPort {
  std::string symbol, name;
  bool input = true;
};

struct TPreset {
  std::string uri, label;
  std::vector<float> values; // one per control port, in port order
};

struct TPluginDescription {
  std::string uri, uiUri, name, pluginClass; // class: a term of lv2core, e.g. "lv2:AnalyserPlugin"
  std::string binary;                        // file name of the binary inside the bundle
  std::string vendorName, vendorHome;
  std::int32_t minorVersion = 0, microVersion = 0;
  std::vector<TControlPort> controls; // ports 0 .. P-1
  std::vector<TAudioPort> audio;      // ports P .. : inputs, then outputs
  std::vector<TPreset> presets;
};

// Reads the module's description: controls (symbol from the display name,
// name, units, min, max, default the current value), the channels, and one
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
  vst2::AEffect *(*makeEffect)(); // the module, made as its entry makes it
  std::string uri, uiUri, pluginClass, binary;
  // Adds what only the plug-in knows (scale points, enumerations).
  std::function<void(vst2::TVSTModule &, TPluginDescription &)> complete;
};

// The whole of a Turtle tool's main(): `tool BUNDLE_DIR` makes the module,
// describes it (vendor home: the vendor's web address), completes and writes
// the bundle's Turtle files, and closes the module. Exit status 0, 1 on an
// error (told on stderr), 2 on a wrong command line.
int RunTurtleTool(int argc, char **argv, const TTurtleTool &tool);

} // namespace nimbrel::lv2
