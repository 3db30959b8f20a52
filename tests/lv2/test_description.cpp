// The bundles' descriptions agree with what the plug-ins tell a VST 2 host:
// port names are the parameter names, the enumerations' labels are the
// display texts of their values, the presets are the programs by name, and a
// port's default reads in the plug-in as the value it starts with.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/HostLibrary.h"
#include "tests/lv2/LilvHost.h"

namespace nimbrel::test {

namespace {

using lv2test::TWorld;

std::unique_ptr<host::TPlugin> LoadVst(const char *name) {
  auto plugin = host::TPlugin::Load(std::string(NIMBREL_PLUGIN_DIR) + "/" + name + ".so");
  plugin->Open();
  return plugin;
}

std::string Text(float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

struct TCase {
  const char *name, *uri;
  std::uint32_t controls, outputValues;
};

class Lv2Description : public testing::TestWithParam<TCase> {
protected:
  TWorld world_;
};

INSTANTIATE_TEST_SUITE_P(Editions, Lv2Description,
                         testing::Values(TCase{"Twirlix", lv2test::kTwirlixUri, 4, 0},
                                         TCase{"Quorlin", lv2test::kQuorlinUri, 1, 2}),
                         [](const testing::TestParamInfo<TCase> &info) { return std::string(info.param.name); });

TEST_P(Lv2Description, PortsAreTheParametersAndChannels) {
  const LilvPlugin *plugin = world_.Plugin(GetParam().uri);
  auto vst = LoadVst(GetParam().name);
  ASSERT_EQ(static_cast<std::uint32_t>(vst->NumParameters()), GetParam().controls);
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin), GetParam().controls + 4 + GetParam().outputValues);
  LilvNode *control = lilv_new_uri(world_.Raw(), LV2_CORE__ControlPort);
  LilvNode *audio = lilv_new_uri(world_.Raw(), LV2_CORE__AudioPort);
  LilvNode *output = lilv_new_uri(world_.Raw(), LV2_CORE__OutputPort);
  std::vector<float> mins(lilv_plugin_get_num_ports(plugin)), maxs(mins.size()), defaults(mins.size());
  lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());
  for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i) {
    const LilvPort *port = lilv_plugin_get_port_by_index(plugin, i);
    if (i < GetParam().controls) {
      EXPECT_TRUE(lilv_port_is_a(plugin, port, control));
      LilvNode *name = lilv_port_get_name(plugin, port);
      EXPECT_EQ(lilv_node_as_string(name), vst->ParameterName(static_cast<int>(i)));
      lilv_node_free(name);
      // The default is the value the plug-in starts with: applied as text, the
      // display does not change.
      const std::string before = vst->ParameterDisplay(static_cast<int>(i));
      ASSERT_TRUE(vst->SetParameterFromText(static_cast<int>(i), Text(defaults[i])));
      EXPECT_EQ(vst->ParameterDisplay(static_cast<int>(i)), before) << "port " << i;
      EXPECT_LE(mins[i], defaults[i]);
      EXPECT_LE(defaults[i], maxs[i]);
    } else if (i < GetParam().controls + 4) {
      EXPECT_TRUE(lilv_port_is_a(plugin, port, audio)) << "port " << i;
    } else {
      // The output values after the channels: the meter's levels in dB.
      EXPECT_TRUE(lilv_port_is_a(plugin, port, control) && lilv_port_is_a(plugin, port, output)) << "port " << i;
      LilvNode *name = lilv_port_get_name(plugin, port);
      EXPECT_STREQ(lilv_node_as_string(name), i == GetParam().controls + 4 ? "Left level" : "Right level");
      lilv_node_free(name);
      EXPECT_EQ(mins[i], -70.0f);
      EXPECT_EQ(maxs[i], 6.0f);
    }
  }
  lilv_node_free(output);
  lilv_node_free(audio);
  lilv_node_free(control);
}

// Every scale point's label is the plug-in's display text for that value
// (for Coefficients: the count, with the editor's name where it has one).
TEST_P(Lv2Description, ScalePointsNameWhatThePluginShows) {
  const LilvPlugin *plugin = world_.Plugin(GetParam().uri);
  auto vst = LoadVst(GetParam().name);
  std::size_t points = 0;
  for (std::uint32_t i = 0; i < GetParam().controls; ++i) {
    const LilvPort *port = lilv_plugin_get_port_by_index(plugin, i);
    LilvScalePoints *list = lilv_port_get_scale_points(plugin, port);
    LILV_FOREACH(scale_points, it, list) {
      const LilvScalePoint *p = lilv_scale_points_get(list, it);
      const float value = lilv_node_as_float(lilv_scale_point_get_value(p));
      const std::string label = lilv_node_as_string(lilv_scale_point_get_label(p));
      ASSERT_TRUE(vst->SetParameterFromText(static_cast<int>(i), Text(value)));
      EXPECT_EQ(label.substr(0, label.find(" (")), vst->ParameterDisplay(static_cast<int>(i))) << label;
      ++points;
    }
    lilv_scale_points_free(list);
  }
  // Twirlix: 18 accepted counts and 10 process types; Quorlin: Peak and RMS.
  EXPECT_EQ(points, GetParam().controls == 4 ? 28u : 2u);
}

TEST_P(Lv2Description, PresetsAreThePrograms) {
  const auto presets = world_.Presets(world_.Plugin(GetParam().uri));
  auto vst = LoadVst(GetParam().name);
  ASSERT_EQ(presets.size(), static_cast<std::size_t>(vst->NumPrograms()));
  for (int p = 0; p < vst->NumPrograms(); ++p)
    EXPECT_EQ(presets.count(vst->ProgramNameIndexed(p).value_or("")), 1u) << "program " << p;
}

} // namespace

} // namespace nimbrel::test
