#pragma once
// An LV2 edition's description, as its Turtle files state it: read from the
// module's own settings (names, units, ranges, current values, programs,
// channels) by DescribeModule, completed with what only the edition knows
// (URIs, the plug-in class, its release version and summary, which controls
// are whole numbers, enumerations or logarithmic, their units and scale
// points), and written out by WriteBundleTurtle with what every edition
// declares alike (project, licence, maintainer, the features and options the
// adapter handles).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plugin/Module.h"

namespace nimbrel::lv2 {

struct TScalePoint {
  float value;
  std::string label;
};

struct TControlPort {
  std::string symbol, name;
  std::string units; // the module's unit text, written as a unit of its own ...
  std::string unit;  // ... unless this names a term of the units vocabulary ("units:hz")
  float min = 0, max = 1, defaultValue = 0;
  // An integer port's default, minimum, maximum and scale points are written
  // as integer literals (they must be whole numbers).
  bool integer = false, enumeration = false, logarithmic = false;
  bool output = false; // an output value the plug-in reports (written without a default)
  std::vector<TScalePoint> scalePoints;
};

struct TAudioPort {
  std::string symbol, name;
  bool input = true;
  std::string designation; // its channel in its stereo group ("pg:left", "pg:right"), or empty
};

struct TPreset {
  std::string uri, label;
  std::vector<float> values; // one per control port, in port order
};

struct TPluginDescription {
  std::string uri, uiUri, name, pluginClass; // class: a term of lv2core, e.g. "lv2:AnalyserPlugin"
  std::string binary;                        // file name of the binary inside the bundle
  std::string comment;                       // one or two sentences for a host's plug-in list
  std::string vendorName, vendorHome;
  std::string projectUri, projectName, license; // lv2:project, its doap:name, doap:license (a URI)
  // The release: hosts that find two copies load the newer. Both even and the
  // minor above 0 for a release (odd or minor 0 marks a development build).
  std::int32_t minorVersion = 0, microVersion = 0;
  // Non-empty: the inputs (outputs) are two channels, left and right, of a
  // stereo group of this URI, the plug-in's main input (output).
  std::string inputGroupUri, outputGroupUri;
  std::vector<TControlPort> controls;     // ports 0 .. P-1
  std::vector<TAudioPort> audio;          // ports P .. : inputs, then outputs
  std::vector<TControlPort> outputValues; // after the audio: the module's output values
  std::vector<TPreset> presets;
};

// Reads the module's description: controls (symbol from the display name,
// name, units, min, max, default the current value), the channels (two inputs
// or two outputs form a stereo group, `Uri#in` and `Uri#out`), the output
// values (control outputs, "dB" as units:db), and one preset per program (URI
// `Uri#preset-<label as symbol>`). `uri` names the plug-in.
TPluginDescription DescribeModule(plugin::TVSTModule &module, const std::string &uri);

// The module's display text for parameter `index` at `value` (set through the
// host's path); the current value is put back afterwards.
std::string DisplayAt(plugin::TVSTModule &module, std::int32_t index, float value);

// A lower-case symbol: letters and digits kept, every other run of characters
// one '_' (none at either end).
std::string Symbol(const std::string &text);

// Writes manifest.ttl, <Name>.ttl and presets.ttl into `bundleDir`. Throws
// std::runtime_error when a file cannot be written, or when an integer port's
// default, range or scale point is no whole number.
void WriteBundleTurtle(const TPluginDescription &description, const std::string &bundleDir);

// What a bundle's build-time Turtle tool says of its plug-in beyond the
// module's settings.
struct TTurtleTool {
  plugin::TModuleFactory makeModule; // the module (its editor is not needed here)
  std::string uri, uiUri, pluginClass, binary, comment;
  std::int32_t minorVersion, microVersion; // the release (see TPluginDescription)
  // Adds what only the plug-in knows (scale points, enumerations, units).
  std::function<void(plugin::TVSTModule &, TPluginDescription &)> complete;
};

// The whole of a Turtle tool's main(): `tool BUNDLE_DIR` makes the module,
// describes it (vendor home: the vendor's web address; the project and its
// licence, kLicense, shared by every edition), completes and writes the
// bundle's Turtle files, and closes the module. Exit status 0, 1 on an
// error (told on stderr), 2 on a wrong command line.
int RunTurtleTool(int argc, char **argv, const TTurtleTool &tool);

// The licence the bundles state for the plug-ins and their project (SPDX's
// URI). The tree states no licence of its own; this is the one it carries,
// the embedded display font's (Apache 2.0). Change it here when the project
// states its own.
inline constexpr const char *kLicense = "https://spdx.org/licenses/Apache-2.0";
inline constexpr const char *kProjectName = "NimbrelAudio plug-ins";

} // namespace nimbrel::lv2
