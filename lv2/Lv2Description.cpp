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
  out << "<" << d.Uri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << d.Binary << "> ;\n    rdfs:seeAlso <" << ttl
      << "> .\n\n";
  if (!d.UiUri.empty())
    out << "<" << d.UiUri << ">\n    a ui:X11UI ;\n    ui:binary <" << d.Binary << "> ;\n    rdfs:seeAlso <" << ttl
        << "> .\n\n";
  for (const TPreset &p : d.Presets)
    out << "<" << p.Uri << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << d.Uri
        << "> ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
  return out.str();
}

std::string PluginTurtle(const TPluginDescription &d) {
  std::ostringstream out;
  out << "# Generated at build time from the module's settings; do not edit.\n" << kPrefixes;
  out << "<" << d.Uri << ">\n    a lv2:Plugin , " << d.PluginClass << " , doap:Project ;\n";
  out << "    doap:name " << Quoted(d.Name) << " ;\n";
  out << "    doap:maintainer [\n        foaf:name " << Quoted(d.VendorName) << " ;\n        foaf:homepage <"
      << d.VendorHome << ">\n    ] ;\n";
  out << "    lv2:minorVersion " << d.MinorVersion << " ;\n    lv2:microVersion " << d.MicroVersion << " ;\n";
  out << "    lv2:optionalFeature opts:options , urid:map ;\n";
  if (!d.UiUri.empty())
    out << "    ui:ui <" << d.UiUri << "> ;\n";
  out << "    lv2:port ";
  std::uint32_t index = 0;
  for (const TControlPort &c : d.Controls) {
    out << (index == 0 ? "[\n" : " , [\n");
    out << "        a lv2:InputPort , lv2:ControlPort ;\n";
    out << "        lv2:index " << index++ << " ;\n";
    out << "        lv2:symbol " << Quoted(c.Symbol) << " ;\n";
    out << "        lv2:name " << Quoted(c.Name) << " ;\n";
    out << "        lv2:default " << Number(c.Default) << " ;\n";
    out << "        lv2:minimum " << Number(c.Min) << " ;\n";
    out << "        lv2:maximum " << Number(c.Max);
    if (c.Integer)
      out << " ;\n        lv2:portProperty lv2:integer";
    if (c.Enumeration)
      out << " ;\n        lv2:portProperty lv2:enumeration";
    if (!c.Units.empty())
      out << " ;\n        units:unit [\n            a units:Unit ;\n            rdfs:label " << Quoted(c.Units)
          << " ;\n            units:symbol " << Quoted(c.Units) << " ;\n            units:render "
          << Quoted("%f " + c.Units) << "\n        ]";
    for (const TScalePoint &s : c.ScalePoints)
      out << " ;\n        lv2:scalePoint [\n            rdfs:label " << Quoted(s.Label)
          << " ;\n            rdf:value " << Number(s.Value) << "\n        ]";
    out << "\n    ]";
  }
  for (const TAudioPort &a : d.Audio) {
    out << (index == 0 ? "[\n" : " , [\n");
    out << "        a lv2:AudioPort , " << (a.Input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n";
    out << "        lv2:index " << index++ << " ;\n";
    out << "        lv2:symbol " << Quoted(a.Symbol) << " ;\n";
    out << "        lv2:name " << Quoted(a.Name) << "\n    ]";
  }
  out << " .\n";
  if (!d.UiUri.empty())
    out << "\n<" << d.UiUri << ">\n    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    lv2:optionalFeature ui:resize ;\n"
        << "    lv2:extensionData ui:idleInterface .\n";
  return out.str();
}

std::string PresetsTurtle(const TPluginDescription &d) {
  std::ostringstream out;
  out << "# Generated at build time from the module's programs; do not edit.\n" << kPrefixes;
  for (const TPreset &p : d.Presets) {
    out << "<" << p.Uri << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << d.Uri << "> ;\n    rdfs:label "
        << Quoted(p.Label) << " ;\n    lv2:port ";
    for (std::size_t i = 0; i < p.Values.size() && i < d.Controls.size(); ++i)
      out << (i == 0 ? "[\n" : " , [\n") << "        lv2:symbol " << Quoted(d.Controls[i].Symbol)
          << " ;\n        pset:value " << Number(p.Values[i]) << "\n    ]";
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
  d.Uri = uri;
  d.Name = s.EffectName;
  d.VendorName = s.VendorName;
  d.MicroVersion = s.VendorVersion;
  for (std::int32_t i = 0; i < module.ParameterCount(); ++i) {
    const vst2::TParameterProperties &p = module.ParameterProperties(i);
    TControlPort c;
    c.Symbol = Symbol(p.DisplayName);
    c.Name = p.DisplayName;
    c.Units = p.Units;
    c.Min = p.Min;
    c.Max = p.Max;
    c.Default = module.GetParameter(i);
    d.Controls.push_back(c);
  }
  vst2::AEffect *e = module.Effect();
  for (int output = 0; output < 2; ++output) {
    const vst2::VstInt32 count = output ? module.NumOutputs() : module.NumInputs();
    for (vst2::VstInt32 i = 0; i < count; ++i) {
      vst2::VstPinProperties pin{};
      e->dispatcher(e, output ? vst2::effGetOutputProperties : vst2::effGetInputProperties, i, 0, &pin, 0.0f);
      TAudioPort a;
      a.Input = !output;
      const std::string label(pin.label, strnlen(pin.label, sizeof pin.label));
      const std::string shortLabel(pin.shortLabel, strnlen(pin.shortLabel, sizeof pin.shortLabel));
      a.Name = !label.empty() ? label : (output ? "Output " : "Input ") + std::to_string(i + 1);
      a.Symbol = Symbol(!shortLabel.empty() ? shortLabel : a.Name);
      d.Audio.push_back(a);
    }
  }
  for (std::int32_t p = 0; p < module.ProgramCount(); ++p) {
    TPreset preset;
    preset.Label = module.ProgramName(p);
    preset.Uri = uri + "#preset-" + Symbol(preset.Label);
    for (std::int32_t i = 0; i < module.ParameterCount(); ++i)
      preset.Values.push_back(module.ProgramValue(p, i));
    d.Presets.push_back(preset);
  }
  return d;
}

void WriteBundleTurtle(const TPluginDescription &description, const std::string &bundleDir) {
  const std::string ttl = description.Name + ".ttl";
  Save(bundleDir + "/manifest.ttl", Manifest(description, ttl));
  Save(bundleDir + "/" + ttl, PluginTurtle(description));
  Save(bundleDir + "/presets.ttl", PresetsTurtle(description));
}

int RunTurtleTool(int argc, char **argv, const TTurtleTool &tool) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BUNDLE_DIR\n", argv[0]);
    return 2;
  }
  vst2::AEffect *effect = tool.MakeEffect();
  if (effect == nullptr) {
    std::fprintf(stderr, "the module of %s could not be made\n", tool.Uri.c_str());
    return 1;
  }
  int rc = 0;
  try {
    vst2::TVSTModule &module = *vst2::TVSTModule::FromEffect(effect);
    TPluginDescription d = DescribeModule(module, tool.Uri);
    d.UiUri = tool.UiUri;
    d.PluginClass = tool.PluginClass;
    d.Binary = tool.Binary;
    d.VendorHome = std::string(resources::kVendorWebAddress);
    if (tool.Complete)
      tool.Complete(module, d);
    WriteBundleTurtle(d, argv[1]);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    rc = 1;
  }
  effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
  return rc;
}

} // namespace nimbrel::lv2
