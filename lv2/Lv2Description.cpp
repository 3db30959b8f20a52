#include "lv2/Lv2Description.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/FpuGuard.h"
#include "resources/Vendor.h"
#include "vst2/VstModule.h"

namespace nimbrel::lv2 {
namespace {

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

const char *kPrefixes = "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                        "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                        "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                        "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                        "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                        "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                        "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                        "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                        "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                        "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

std::string Manifest(const TPluginDescription &d, const std::string &ttl) {
  std::ostringstream out;
  out << "# Generated at build time from the module's settings; do not edit.\n" << kPrefixes;
  out << "<" << d.uri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << d.binary << "> ;\n    rdfs:seeAlso <" << ttl
      << "> .\n\n";
  if (!d.uiUri.empty())
    out << "<" << d.uiUri << ">\n    a ui:X11UI ;\n    ui:binary <" << d.binary << "> ;\n    rdfs:seeAlso <" << ttl
        << "> .\n\n";
  for (const TPreset &p : d.presets)
    out << "<" << p.uri << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << d.uri
        << "> ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
  return out.str();
}

std::string PluginTurtle(const TPluginDescription &d) {
  std::ostringstream out;
  out << "# Generated at build time from the module's settings; do not edit.\n" << kPrefixes;
  out << "<" << d.uri << ">\n    a lv2:Plugin , " << d.pluginClass << " , doap:Project ;\n";
  out << "    doap:name " << Quoted(d.name) << " ;\n";
  out << "    doap:maintainer [\n        foaf:name " << Quoted(d.vendorName) << " ;\n        foaf:homepage <"
      << d.vendorHome << ">\n    ] ;\n";
  out << "    lv2:minorVersion " << d.minorVersion << " ;\n    lv2:microVersion " << d.microVersion << " ;\n";
  out << "    lv2:optionalFeature opts:options , urid:map ;\n";
  if (!d.uiUri.empty())
    out << "    ui:ui <" << d.uiUri << "> ;\n";
  out << "    lv2:port ";
  std::uint32_t index = 0;
  for (const TControlPort &c : d.controls) {
    out << (index == 0 ? "[\n" : " , [\n");
    out << "        a lv2:InputPort , lv2:ControlPort ;\n";
    out << "        lv2:index " << index++ << " ;\n";
    out << "        lv2:symbol " << Quoted(c.symbol) << " ;\n";
    out << "        lv2:name " << Quoted(c.name) << " ;\n";
    out << "        lv2:default " << Number(c.defaultValue) << " ;\n";
    out << "        lv2:minimum " << Number(c.min) << " ;\n";
    out << "        lv2:maximum " << Number(c.max);
    if (c.integer)
      out << " ;\n        lv2:portProperty lv2:integer";
    if (c.enumeration)
      out << " ;\n        lv2:portProperty lv2:enumeration";
    if (!c.units.empty())
      out << " ;\n        units:unit [\n            a units:Unit ;\n            rdfs:label " << Quoted(c.units)
          << " ;\n            units:symbol " << Quoted(c.units) << " ;\n            units:render "
          << Quoted("%f " + c.units) << "\n        ]";
    for (const TScalePoint &s : c.scalePoints)
      out << " ;\n        lv2:scalePoint [\n            rdfs:label " << Quoted(s.label)
          << " ;\n            rdf:value " << Number(s.value) << "\n        ]";
    out << "\n    ]";
  }
  for (const TAudioPort &a : d.audio) {
    out << (index == 0 ? "[\n" : " , [\n");
    out << "        a lv2:AudioPort , " << (a.input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n";
    out << "        lv2:index " << index++ << " ;\n";
    out << "        lv2:symbol " << Quoted(a.symbol) << " ;\n";
    out << "        lv2:name " << Quoted(a.name) << "\n    ]";
  }
  out << " .\n";
  if (!d.uiUri.empty())
    out << "\n<" << d.uiUri << ">\n    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    lv2:optionalFeature ui:resize ;\n"
        << "    lv2:extensionData ui:idleInterface .\n";
  return out.str();
}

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

std::string DisplayAt(vst2::TVSTModule &module, std::int32_t index, float value) {
  vst2::AEffect *e = module.Effect();
  const float before = module.GetParameter(index);
  const nimbrel::TPrecisionGuard precision;
  module.SetParameterFromHost(index, value);
  char text[256] = {};
  e->dispatcher(e, vst2::effGetParamDisplay, index, 0, text, 0.0f);
  module.SetParameterFromHost(index, before);
  return text;
}

TPluginDescription DescribeModule(vst2::TVSTModule &module, const std::string &uri) {
  const vst2::TModuleSettings &s = module.Settings();
  TPluginDescription d;
  d.uri = uri;
  d.name = s.EffectName;
  d.vendorName = s.VendorName;
  d.microVersion = s.VendorVersion;
  for (std::int32_t i = 0; i < module.ParameterCount(); ++i) {
    const vst2::TParameterProperties &p = module.ParameterProperties(i);
    TControlPort c;
    c.symbol = Symbol(p.DisplayName);
    c.name = p.DisplayName;
    c.units = p.Units;
    c.min = p.Min;
    c.max = p.Max;
    c.defaultValue = module.GetParameter(i);
    d.controls.push_back(c);
  }
  vst2::AEffect *e = module.Effect();
  for (int output = 0; output < 2; ++output) {
    const vst2::VstInt32 count = output ? module.NumOutputs() : module.NumInputs();
    for (vst2::VstInt32 i = 0; i < count; ++i) {
      vst2::VstPinProperties pin{};
      e->dispatcher(e, output ? vst2::effGetOutputProperties : vst2::effGetInputProperties, i, 0, &pin, 0.0f);
      TAudioPort a;
      a.input = !output;
      const std::string label(pin.label, strnlen(pin.label, sizeof pin.label));
      const std::string shortLabel(pin.shortLabel, strnlen(pin.shortLabel, sizeof pin.shortLabel));
      a.name = !label.empty() ? label : (output ? "Output " : "Input ") + std::to_string(i + 1);
      a.symbol = Symbol(!shortLabel.empty() ? shortLabel : a.name);
      d.audio.push_back(a);
    }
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
  vst2::AEffect *effect = tool.makeEffect();
  if (effect == nullptr) {
    std::fprintf(stderr, "the module of %s could not be made\n", tool.uri.c_str());
    return 1;
  }
  int rc = 0;
  try {
    vst2::TVSTModule &module = *vst2::TVSTModule::FromEffect(effect);
    TPluginDescription d = DescribeModule(module, tool.uri);
    d.uiUri = tool.uiUri;
    d.pluginClass = tool.pluginClass;
    d.binary = tool.binary;
    d.vendorHome = std::string(resources::kVendorWebAddress);
    if (tool.complete)
      tool.complete(module, d);
    WriteBundleTurtle(d, argv[1]);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    rc = 1;
  }
  effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
  return rc;
}

} // namespace nimbrel::lv2
