#include "lv2/Lv2Description.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/FpuGuard.h"
#include "lv2/Uris.h"
#include "plugin/Module.h"
#include "resources/Vendor.h"

namespace nimbrel::lv2 {
namespace {

// The one switch for lv2:hardRTCapable. A plug-in that declares it promises
// that run() and connect_port() allocate nothing, take no lock and make no
// system call, so hosts may call them from a hard real-time thread. run()
// applies a changed control port as one parameter application, which never
// waits (plugin/ThreadModel.h): it stores the value and applies what is pending,
// or leaves it to the thread applying at that moment.
// tests/lv2/test_run_realtime.cpp holds the bundles to whichever way it is set.
constexpr bool kHardRtCapable = true;

// A float as a Turtle number that reads back as the same float.
std::string Number(float value) {
  if (value == std::floor(value) && std::fabs(value) < 1e7f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  std::string s = text;
  // A Turtle decimal needs a point; an exponent makes it a double, also fine.
  if (s.find_first_of(".e") == std::string::npos)
    s += ".0";
  return s;
}

// An integer port's value as a Turtle integer; `what` names it in the error
// when it is no whole number.
std::string Integer(float value, const std::string &what) {
  if (!(value == std::floor(value)) || !(std::fabs(value) < 2147483648.0f))
    throw std::runtime_error(what + " of an integer port is no whole number: " + Number(value));
  return std::to_string(static_cast<long>(value));
}

std::string Quoted(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

void Save(const std::string &path, const std::string &text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file.flush())
    throw std::runtime_error("cannot write " + path);
}

const char *kPrefixes = "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                        "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                        "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                        "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                        "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                        "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
                        "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                        "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                        "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                        "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                        "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                        "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                        "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                        "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

std::string Version(const TPluginDescription &d) {
  return "    lv2:minorVersion " + std::to_string(d.minorVersion) + " ;\n    lv2:microVersion " +
         std::to_string(d.microVersion) + " ;\n";
}

std::string Maintainer(const TPluginDescription &d) {
  return "    doap:maintainer [\n        foaf:name " + Quoted(d.vendorName) + " ;\n        foaf:homepage <" +
         d.vendorHome + ">\n    ] ;\n";
}

// The manifest says what a host needs before it reads anything else: the
// plug-in with its version (of two installed copies a host loads the one
// whose manifest says it is newer), the UI, and the presets by name.
std::string Manifest(const TPluginDescription &d, const std::string &ttl) {
  std::ostringstream out;
  out << "# Generated at build time from the module's settings; do not edit.\n" << kPrefixes;
  out << "<" << d.uri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << d.binary << "> ;\n"
      << Version(d) << "    rdfs:seeAlso <" << ttl << "> .\n\n";
  if (!d.uiUri.empty())
    out << "<" << d.uiUri << ">\n    a ui:X11UI ;\n    ui:binary <" << d.binary << "> ;\n    rdfs:seeAlso <" << ttl
        << "> .\n\n";
  for (const TPreset &p : d.presets)
    out << "<" << p.uri << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << d.uri << "> ;\n    rdfs:label "
        << Quoted(p.label) << " ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
  return out.str();
}

std::string ControlPort(const TControlPort &c, std::uint32_t index) {
  const auto value = [&c](float v, const char *what) {
    return c.integer ? Integer(v, c.symbol + "'s " + what) : Number(v);
  };
  std::ostringstream out;
  out << "        a " << (c.output ? "lv2:OutputPort" : "lv2:InputPort") << " , lv2:ControlPort ;\n";
  out << "        lv2:index " << index << " ;\n";
  out << "        lv2:symbol " << Quoted(c.symbol) << " ;\n";
  out << "        lv2:name " << Quoted(c.name) << " ;\n";
  if (!c.output)
    out << "        lv2:default " << value(c.defaultValue, "default") << " ;\n";
  out << "        lv2:minimum " << value(c.min, "minimum") << " ;\n";
  out << "        lv2:maximum " << value(c.max, "maximum");
  if (c.integer)
    out << " ;\n        lv2:portProperty lv2:integer";
  if (c.enumeration)
    out << " ;\n        lv2:portProperty lv2:enumeration";
  if (c.logarithmic)
    out << " ;\n        lv2:portProperty pprop:logarithmic";
  if (!c.unit.empty())
    out << " ;\n        units:unit " << c.unit;
  else if (!c.units.empty())
    out << " ;\n        units:unit [\n            a units:Unit ;\n            rdfs:label " << Quoted(c.units)
        << " ;\n            units:symbol " << Quoted(c.units) << " ;\n            units:render "
        << Quoted("%f " + c.units) << "\n        ]";
  for (const TScalePoint &s : c.scalePoints)
    out << " ;\n        lv2:scalePoint [\n            rdfs:label " << Quoted(s.label) << " ;\n            rdf:value "
        << value(s.value, "scale point") << "\n        ]";
  return out.str();
}

std::string AudioPort(const TPluginDescription &d, const TAudioPort &a, std::uint32_t index) {
  std::ostringstream out;
  out << "        a lv2:AudioPort , " << (a.input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n";
  out << "        lv2:index " << index << " ;\n";
  out << "        lv2:symbol " << Quoted(a.symbol) << " ;\n";
  out << "        lv2:name " << Quoted(a.name);
  const std::string &group = a.input ? d.inputGroupUri : d.outputGroupUri;
  if (!group.empty() && !a.designation.empty())
    out << " ;\n        pg:group <" << group << "> ;\n        lv2:designation " << a.designation;
  return out.str();
}

std::string PluginTurtle(const TPluginDescription &d) {
  std::ostringstream out;
  out << "# Generated at build time from the module's settings; do not edit.\n" << kPrefixes;
  out << "<" << d.uri << ">\n    a lv2:Plugin , " << d.pluginClass << " , doap:Project ;\n";
  out << "    doap:name " << Quoted(d.name) << " ;\n";
  out << "    lv2:symbol " << Quoted(Symbol(d.name)) << " ;\n";
  if (!d.comment.empty())
    out << "    rdfs:comment " << Quoted(d.comment) << " ;\n";
  out << "    lv2:project <" << d.projectUri << "> ;\n";
  out << "    doap:license <" << d.license << "> ;\n";
  out << Maintainer(d) << Version(d);
  // What the adapter reads from the host (Lv2Plugin.cpp, Lv2Options.h): the
  // maximum block length, through options and the URID map, and a new sample
  // rate through the options interface. Every feature is optional: run()
  // splits any block into chunks it can take.
  out << "    lv2:optionalFeature opts:options , urid:map , bufsz:boundedBlockLength";
  if (kHardRtCapable)
    out << " , lv2:hardRTCapable";
  out << " ;\n    opts:supportedOption bufsz:maxBlockLength , param:sampleRate ;\n"
      << "    lv2:extensionData opts:interface ;\n";
  if (!d.inputGroupUri.empty())
    out << "    pg:mainInput <" << d.inputGroupUri << "> ;\n";
  if (!d.outputGroupUri.empty())
    out << "    pg:mainOutput <" << d.outputGroupUri << "> ;\n";
  if (!d.uiUri.empty())
    out << "    ui:ui <" << d.uiUri << "> ;\n";
  out << "    lv2:port ";
  std::uint32_t index = 0;
  for (const TControlPort &c : d.controls) {
    out << (index == 0 ? "[\n" : " , [\n") << ControlPort(c, index) << "\n    ]";
    ++index;
  }
  for (const TAudioPort &a : d.audio) {
    out << (index == 0 ? "[\n" : " , [\n") << AudioPort(d, a, index) << "\n    ]";
    ++index;
  }
  for (const TControlPort &c : d.outputValues) {
    out << (index == 0 ? "[\n" : " , [\n") << ControlPort(c, index) << "\n    ]";
    ++index;
  }
  out << " .\n";

  if (!d.inputGroupUri.empty())
    out << "\n<" << d.inputGroupUri << ">\n    a pg:StereoGroup , pg:InputGroup ;\n    lv2:symbol \"in\" ;\n"
        << "    lv2:name \"Input\" .\n";
  if (!d.outputGroupUri.empty()) {
    out << "\n<" << d.outputGroupUri << ">\n    a pg:StereoGroup , pg:OutputGroup ;\n    lv2:symbol \"out\" ;\n"
        << "    lv2:name \"Output\"";
    if (!d.inputGroupUri.empty())
      out << " ;\n    pg:source <" << d.inputGroupUri << ">";
    out << " .\n";
  }

  // The project: what both editions share.
  out << "\n<" << d.projectUri << ">\n    a doap:Project ;\n    doap:name " << Quoted(d.projectName) << " ;\n"
      << "    lv2:symbol " << Quoted(Symbol(d.vendorName)) << " ;\n    doap:homepage <" << d.vendorHome << "> ;\n"
      << Maintainer(d) << "    doap:license <" << d.license << "> .\n";

  // The UI needs a parent window to embed the editor in and idle calls. It
  // shows the instance's own editor through instance access where the host
  // offers it, else an editor of its own that speaks to the instance through
  // the ports (Lv2Ui.cpp), for which it asks to hear the output values. It
  // tells the host its size through ui:resize when offered, and needs it not
  // (the feature is deprecated), frames its port writes as gestures through
  // ui:touch when offered, and draws at the host's ui:scaleFactor when given.
  if (!d.uiUri.empty()) {
    out << "\n<" << d.uiUri << ">\n    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch , opts:options , urid:map ,\n"
        << "        <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    opts:supportedOption ui:scaleFactor ;\n";
    for (const TControlPort &c : d.outputValues)
      out << "    ui:portNotification [\n        ui:plugin <" << d.uri << "> ;\n        lv2:symbol "
          << Quoted(c.symbol) << " ;\n        ui:protocol ui:floatProtocol\n    ] ;\n";
    out << "    lv2:extensionData ui:idleInterface .\n";
  }
  return out.str();
}

// Preset values stay decimals on every port, integer ports included: hosts
// read them as float atoms, and not every host converts an integer one.
std::string PresetsTurtle(const TPluginDescription &d) {
  std::ostringstream out;
  out << "# Generated at build time from the module's programs; do not edit.\n" << kPrefixes;
  for (const TPreset &p : d.presets) {
    out << "<" << p.uri << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << d.uri << "> ;\n    rdfs:label "
        << Quoted(p.label) << " ;\n    lv2:port ";
    for (std::size_t i = 0; i < p.values.size() && i < d.controls.size(); ++i)
      out << (i == 0 ? "[\n" : " , [\n") << "        lv2:symbol " << Quoted(d.controls[i].symbol)
          << " ;\n        pset:value " << Number(p.values[i]) << "\n    ]";
    out << " .\n\n";
  }
  return out.str();
}

} // namespace

std::string Symbol(const std::string &text) {
  std::string out;
  bool gap = false;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      if (gap && !out.empty())
        out += '_';
      gap = false;
      out += static_cast<char>(std::tolower(c));
    } else {
      gap = true;
    }
  }
  if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0])))
    out.insert(0, "p");
  return out;
}

std::string DisplayAt(plugin::TVSTModule &module, std::int32_t index, float value) {
  const float before = module.GetParameter(index);
  const nimbrel::TPrecisionGuard precision;
  module.SetParameterFromHost(index, value);
  const std::string text = module.ParameterDisplay(index);
  module.SetParameterFromHost(index, before);
  return text;
}

TPluginDescription DescribeModule(plugin::TVSTModule &module, const std::string &uri) {
  const plugin::TModuleSettings &s = module.Settings();
  TPluginDescription d;
  d.uri = uri;
  d.name = s.EffectName;
  d.vendorName = s.VendorName;
  for (std::int32_t i = 0; i < module.ParameterCount(); ++i) {
    const plugin::TParameterProperties &p = module.ParameterProperties(i);
    TControlPort c;
    c.symbol = Symbol(p.DisplayName);
    c.name = p.DisplayName;
    c.units = p.Units;
    c.min = p.Min;
    c.max = p.Max;
    c.defaultValue = module.GetParameter(i);
    d.controls.push_back(c);
  }
  for (int output = 0; output < 2; ++output) {
    const std::int32_t count = output ? module.NumOutputs() : module.NumInputs();
    for (std::int32_t i = 0; i < count; ++i) {
      TAudioPort a;
      a.input = !output;
      a.name = plugin::TVSTModule::ChannelName(!output, i, false);
      a.symbol = Symbol(plugin::TVSTModule::ChannelName(!output, i, true));
      if (count == 2)
        a.designation = i == 0 ? "pg:left" : "pg:right";
      d.audio.push_back(a);
    }
    if (count == 2)
      (output ? d.outputGroupUri : d.inputGroupUri) = uri + (output ? "#out" : "#in");
  }
  for (std::int32_t i = 0; i < module.OutputValueCount(); ++i) {
    const plugin::TOutputValueProperties &p = module.OutputValueProperties(i);
    TControlPort c;
    c.output = true;
    c.symbol = Symbol(p.DisplayName);
    c.name = p.DisplayName;
    c.units = p.Units;
    if (p.Units == "dB")
      c.unit = "units:db";
    c.min = p.Min;
    c.max = p.Max;
    d.outputValues.push_back(c);
  }
  for (std::int32_t p = 0; p < module.ProgramCount(); ++p) {
    TPreset preset;
    preset.label = module.ProgramName(p);
    preset.uri = uri + "#preset-" + Symbol(preset.label);
    for (std::int32_t i = 0; i < module.ParameterCount(); ++i)
      preset.values.push_back(module.ProgramValue(p, i));
    d.presets.push_back(preset);
  }
  return d;
}

void WriteBundleTurtle(const TPluginDescription &description, const std::string &bundleDir) {
  const std::string ttl = description.name + ".ttl";
  Save(bundleDir + "/manifest.ttl", Manifest(description, ttl));
  Save(bundleDir + "/" + ttl, PluginTurtle(description));
  Save(bundleDir + "/presets.ttl", PresetsTurtle(description));
}

int RunTurtleTool(int argc, char **argv, const TTurtleTool &tool) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BUNDLE_DIR\n", argv[0]);
    return 2;
  }
  plugin::TModulePtr made = tool.makeModule();
  if (made == nullptr) {
    std::fprintf(stderr, "the module of %s could not be made\n", tool.uri.c_str());
    return 1;
  }
  int rc = 0;
  try {
    plugin::TVSTModule &module = *made;
    TPluginDescription d = DescribeModule(module, tool.uri);
    d.uiUri = tool.uiUri;
    d.pluginClass = tool.pluginClass;
    d.binary = tool.binary;
    d.comment = tool.comment;
    d.minorVersion = tool.minorVersion;
    d.microVersion = tool.microVersion;
    d.vendorHome = std::string(resources::kVendorWebAddress);
    d.projectUri = kProjectUri;
    d.projectName = kProjectName;
    d.license = kLicense;
    if (tool.complete)
      tool.complete(module, d);
    WriteBundleTurtle(d, argv[1]);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    rc = 1;
  }
  return rc;
}

} // namespace nimbrel::lv2
