// Our own LV2 lint of the bundles' Turtle, read through lilv as hosts read it:
// what users and hosts look for is there and well-formed (project, licence,
// maintainer, summary, a release version where hosts compare versions, the
// stereo groups, integer literals on integer ports, units and scale hints,
// preset names in the manifest), and every feature and option the plug-in or
// its UI declares is one the adapter handles: the plug-in runs with none of
// its optional features (test_ui_features.cpp opens the UI with only its
// required ones).
#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/port-props/port-props.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "resources/Vendor.h"
#include "tests/lv2/LilvHost.h"
#include "tests/support/Signals.h"

namespace nimbrel::test {

namespace {

using lv2test::TWorld;

constexpr const char *kDoap = "http://usefulinc.com/ns/doap#";
constexpr const char *kFoaf = "http://xmlns.com/foaf/0.1/";
constexpr const char *kOptions = "http://lv2plug.in/ns/ext/options#";
constexpr const char *kBufSize = "http://lv2plug.in/ns/ext/buf-size#";

std::string Cat(const char *a, const char *b) { return std::string(a) + b; }

// A node we own, freed at the end of the scope.
class TNode {
public:
  TNode(LilvNode *node = nullptr) : node_(node) {}
  TNode(LilvWorld *world, const std::string &uri) : node_(lilv_new_uri(world, uri.c_str())) {}
  ~TNode() { lilv_node_free(node_); }
  TNode(const TNode &) = delete;
  TNode &operator=(const TNode &) = delete;
  TNode(TNode &&other) noexcept : node_(other.node_) { other.node_ = nullptr; }
  const LilvNode *operator*() const { return node_; }
  explicit operator bool() const { return node_ != nullptr; }
  std::string Text() const { return node_ != nullptr ? lilv_node_as_string(node_) : "(none)"; }

private:
  LilvNode *node_;
};

// Every object of (subject, predicate), as strings.
std::set<std::string> Objects(LilvWorld *world, const LilvNode *subject, const std::string &predicate) {
  TNode p(world, predicate);
  std::set<std::string> out;
  LilvNodes *found = lilv_world_find_nodes(world, subject, *p, nullptr);
  LILV_FOREACH(nodes, i, found) out.insert(lilv_node_as_string(lilv_nodes_get(found, i)));
  lilv_nodes_free(found);
  return out;
}

std::size_t Count(LilvWorld *world, const LilvNode *subject, const std::string &predicate) {
  TNode p(world, predicate);
  LilvNodes *found = lilv_world_find_nodes(world, subject, *p, nullptr);
  const std::size_t n = found != nullptr ? lilv_nodes_size(found) : 0;
  lilv_nodes_free(found);
  return n;
}

// A world that has read one bundle's manifest and nothing else yet, as a host
// has when it lists plug-ins. Nodes made in it must go before it does.
class TManifestWorld {
public:
  explicit TManifestWorld(const std::string &name) : world_(lilv_world_new()) {
    const std::string path = std::string(NIMBREL_PLUGIN_DIR) + "/" + name + ".lv2/";
    LilvNode *bundle = lilv_new_file_uri(world_, nullptr, path.c_str());
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
  }
  ~TManifestWorld() { lilv_world_free(world_); }
  TManifestWorld(const TManifestWorld &) = delete;
  TManifestWorld &operator=(const TManifestWorld &) = delete;
  LilvWorld *Raw() { return world_; }

private:
  LilvWorld *world_;
};

struct TCase {
  const char *name, *uri;
  friend void PrintTo(const TCase &c, std::ostream *out) { *out << c.name; }
};

class Lv2Lint : public testing::TestWithParam<TCase> {
protected:
  LilvWorld *World() { return world_.Raw(); }
  // The plug-in with its data read (lilv reads it at the first question about
  // it), after lilv's own check of it.
  const LilvPlugin *Plugin() {
    const LilvPlugin *plugin = world_.Plugin(GetParam().uri);
    EXPECT_TRUE(lilv_plugin_verify(plugin)) << "lilv finds the plug-in's description broken";
    return plugin;
  }
  TNode Get(const LilvNode *subject, const std::string &predicate) {
    TNode p(World(), predicate);
    return TNode(lilv_world_get(World(), subject, *p, nullptr));
  }
  TNode PortGet(const LilvPort *port, const std::string &predicate) {
    TNode p(World(), predicate);
    LilvNodes *values = lilv_port_get_value(Plugin(), port, *p);
    TNode first(values != nullptr && lilv_nodes_size(values) > 0 ? lilv_node_duplicate(lilv_nodes_get_first(values))
                                                                 : nullptr);
    lilv_nodes_free(values);
    return first;
  }

  TWorld world_;
};

INSTANTIATE_TEST_SUITE_P(Editions, Lv2Lint,
                         testing::Values(TCase{"Twirlix", lv2test::kTwirlixUri},
                                         TCase{"Quorlin", lv2test::kQuorlinUri}),
                         [](const testing::TestParamInfo<TCase> &info) { return std::string(info.param.name); });

TEST_P(Lv2Lint, NamesItsProjectLicenceMaintainerAndPurpose) {
  const LilvPlugin *plugin = Plugin();
  const LilvNode *uri = lilv_plugin_get_uri(plugin);

  TNode comment = Get(uri, LILV_NS_RDFS "comment");
  ASSERT_TRUE(comment);
  EXPECT_TRUE(lilv_node_is_string(*comment));
  EXPECT_GT(comment.Text().size(), 20u) << comment.Text();

  TNode license = Get(uri, Cat(kDoap, "license"));
  ASSERT_TRUE(license);
  EXPECT_TRUE(lilv_node_is_uri(*license)) << "doap:license is a URI naming the licence";
  EXPECT_EQ(Count(World(), uri, Cat(kDoap, "license")), 1u);

  // The maintainer, as hosts show it as the plug-in's author.
  TNode author(lilv_plugin_get_author_name(plugin)), home(lilv_plugin_get_author_homepage(plugin));
  EXPECT_EQ(author.Text(), "NimbrelAudio");
  EXPECT_EQ(home.Text(), std::string(resources::kVendorWebAddress));
  EXPECT_TRUE(home && lilv_node_is_uri(*home));

  // The project, named, under the same licence and maintainer.
  TNode project(lilv_plugin_get_project(plugin));
  ASSERT_TRUE(project) << "no lv2:project";
  ASSERT_TRUE(lilv_node_is_uri(*project));
  EXPECT_EQ(Objects(World(), *project, LILV_NS_RDF "type"), std::set<std::string>{Cat(kDoap, "Project")});
  EXPECT_TRUE(Get(*project, Cat(kDoap, "name"))) << "a project that contains plug-ins has a doap:name";
  EXPECT_EQ(Get(*project, Cat(kDoap, "license")).Text(), license.Text());
  TNode maintainer = Get(*project, Cat(kDoap, "maintainer"));
  ASSERT_TRUE(maintainer);
  EXPECT_EQ(Get(*maintainer, Cat(kFoaf, "name")).Text(), author.Text());
  // Both bundles name the same project the same way: one name, one licence.
  EXPECT_EQ(Count(World(), *project, Cat(kDoap, "name")), 1u);
  EXPECT_EQ(Count(World(), *project, Cat(kDoap, "license")), 1u);
}

// Hosts that find two copies of a plug-in compare the versions their
// manifests state and load the newer: the version must be in the manifest, the
// same as in the plug-in's data, and a release number (minor above 0, both
// even; the others mark development builds that hosts may hide).
TEST_P(Lv2Lint, VersionIsAReleaseNumberStatedInTheManifest) {
  std::set<std::string> minor, micro;
  {
    TManifestWorld manifest(GetParam().name);
    TNode uri(manifest.Raw(), GetParam().uri);
    // Nothing but the manifest is read yet (the plug-in's name is in its own file).
    ASSERT_EQ(Count(manifest.Raw(), *uri, Cat(kDoap, "name")), 0u);
    minor = Objects(manifest.Raw(), *uri, LV2_CORE__minorVersion);
    micro = Objects(manifest.Raw(), *uri, LV2_CORE__microVersion);
  }

  // With the plug-in's data read too, each is still one value: the same.
  const LilvNode *pluginUri = lilv_plugin_get_uri(Plugin());
  ASSERT_EQ(Count(World(), pluginUri, LV2_CORE__minorVersion), 1u);
  ASSERT_EQ(Count(World(), pluginUri, LV2_CORE__microVersion), 1u);
  TNode minorNode = Get(pluginUri, LV2_CORE__minorVersion), microNode = Get(pluginUri, LV2_CORE__microVersion);
  ASSERT_TRUE(lilv_node_is_int(*minorNode) && lilv_node_is_int(*microNode));
  EXPECT_EQ(minor, std::set<std::string>{minorNode.Text()}) << "the manifest's minor version";
  EXPECT_EQ(micro, std::set<std::string>{microNode.Text()}) << "the manifest's micro version";
  const int minorVersion = lilv_node_as_int(*minorNode), microVersion = lilv_node_as_int(*microNode);
  EXPECT_GT(minorVersion, 0);
  EXPECT_EQ(minorVersion % 2, 0);
  EXPECT_GE(microVersion, 0);
  EXPECT_EQ(microVersion % 2, 0);
}

// The plug-in requires nothing and runs with none of its optional features:
// a block longer than the chunk it uses when no maximum block length is told
// comes out whole. What it may be offered is what the adapter reads
// (lv2/Lv2Plugin.cpp, lv2/Lv2Options.h: the options, the URID map to read
// them, the maximum block length among them, a new sample rate through the
// options interface) or promises; the UI requires what the adapter's UI
// uses (lv2/Lv2Ui.cpp) and takes the deprecated resize only when offered.
TEST_P(Lv2Lint, FeaturesAndOptionsAreTheOnesTheAdapterHandles) {
  const LilvPlugin *plugin = Plugin();
  const LilvNode *uri = lilv_plugin_get_uri(plugin);
  EXPECT_EQ(Objects(World(), uri, LV2_CORE__requiredFeature), std::set<std::string>{});
  const std::set<std::string> handled{Cat(kOptions, "options"), "http://lv2plug.in/ns/ext/urid#map",
                                      Cat(kBufSize, "boundedBlockLength"), LV2_CORE__hardRTCapable};
  for (const std::string &feature : Objects(World(), uri, LV2_CORE__optionalFeature))
    EXPECT_EQ(handled.count(feature), 1u) << "optional feature " << feature << " is not one the adapter handles";
  EXPECT_EQ(
      Objects(World(), uri, Cat(kOptions, "supportedOption")),
      (std::set<std::string>{Cat(kBufSize, "maxBlockLength"), "http://lv2plug.in/ns/ext/parameters#sampleRate"}));
  EXPECT_EQ(Objects(World(), uri, Cat(kOptions, "requiredOption")), std::set<std::string>{});
  EXPECT_EQ(Objects(World(), uri, LV2_CORE__extensionData), std::set<std::string>{Cat(kOptions, "interface")});

  const LV2_Feature *none[] = {nullptr};
  LilvInstance *instance = lilv_plugin_instantiate(plugin, 44100.0, none);
  ASSERT_NE(instance, nullptr) << "instantiation with no feature at all";
  const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
  constexpr std::uint32_t kFrames = 3 * 4096 + 17;
  std::vector<float> defaults(ports);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
  std::vector<std::vector<float>> audio(ports);
  TNode audioClass(World(), LV2_CORE__AudioPort), outputClass(World(), LV2_CORE__OutputPort);
  for (std::uint32_t i = 0; i < ports; ++i) {
    const LilvPort *port = lilv_plugin_get_port_by_index(plugin, i);
    if (!lilv_port_is_a(plugin, port, *audioClass)) {
      lilv_instance_connect_port(instance, i, &defaults[i]);
      continue;
    }
    const bool output = lilv_port_is_a(plugin, port, *outputClass);
    audio[i] = output ? std::vector<float>(kFrames, std::nanf("")) : Noise(kFrames, i, 0.5f);
    lilv_instance_connect_port(instance, i, audio[i].data());
  }
  lilv_instance_activate(instance);
  lilv_instance_run(instance, kFrames);
  lilv_instance_deactivate(instance);
  lilv_instance_free(instance);
  for (std::uint32_t i = 0; i < ports; ++i) {
    if (!lilv_port_is_a(plugin, lilv_plugin_get_port_by_index(plugin, i), *outputClass))
      continue;
    if (audio[i].empty()) {
      EXPECT_FALSE(std::isnan(defaults[i])) << "output value port " << i << " not written";
      continue;
    }
    for (std::uint32_t f = 0; f < kFrames; ++f)
      ASSERT_FALSE(std::isnan(audio[i][f])) << "output port " << i << " not written at frame " << f;
  }

  LilvUIs *uis = lilv_plugin_get_uis(plugin);
  ASSERT_EQ(lilv_uis_size(uis), 1u);
  const LilvNode *ui = lilv_ui_get_uri(lilv_uis_get(uis, lilv_uis_begin(uis)));
  EXPECT_EQ(Objects(World(), ui, LV2_CORE__requiredFeature),
            (std::set<std::string>{LV2_UI__idleInterface, LV2_UI__parent}));
  EXPECT_EQ(Objects(World(), ui, LV2_CORE__optionalFeature),
            (std::set<std::string>{LV2_UI__resize, LV2_UI__touch, LV2_INSTANCE_ACCESS_URI, Cat(kOptions, "options"),
                                   "http://lv2plug.in/ns/ext/urid#map"}));
  EXPECT_EQ(Objects(World(), ui, Cat(kOptions, "supportedOption")), std::set<std::string>{LV2_UI__scaleFactor});
  EXPECT_EQ(Objects(World(), ui, LV2_CORE__extensionData), std::set<std::string>{LV2_UI__idleInterface});
  lilv_uis_free(uis);
}

// Inputs and outputs are the main stereo groups, left then right.
TEST_P(Lv2Lint, AudioPortsAreTheMainStereoGroups) {
  const LilvPlugin *plugin = Plugin();
  const LilvNode *uri = lilv_plugin_get_uri(plugin);
  struct TSide {
    const char *direction, *mainGroup, *groupClass;
  };
  for (const TSide &side : {TSide{LV2_CORE__InputPort, LV2_PORT_GROUPS__mainInput, LV2_PORT_GROUPS__InputGroup},
                            TSide{LV2_CORE__OutputPort, LV2_PORT_GROUPS__mainOutput, LV2_PORT_GROUPS__OutputGroup}}) {
    SCOPED_TRACE(side.direction);
    TNode group = Get(uri, side.mainGroup);
    ASSERT_TRUE(group && lilv_node_is_uri(*group));
    EXPECT_EQ(Objects(World(), *group, LILV_NS_RDF "type"),
              (std::set<std::string>{LV2_PORT_GROUPS__StereoGroup, side.groupClass}));
    EXPECT_EQ(Count(World(), *group, LV2_CORE__symbol), 1u) << "a group has exactly one lv2:symbol";

    TNode direction(World(), side.direction), audio(World(), LV2_CORE__AudioPort);
    std::vector<std::uint32_t> ports;
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i) {
      const LilvPort *port = lilv_plugin_get_port_by_index(plugin, i);
      if (lilv_port_is_a(plugin, port, *audio) && lilv_port_is_a(plugin, port, *direction))
        ports.push_back(i);
    }
    ASSERT_EQ(ports.size(), 2u);
    const char *channels[] = {LV2_PORT_GROUPS__left, LV2_PORT_GROUPS__right};
    for (std::size_t c = 0; c < 2; ++c) {
      TNode channel(World(), channels[c]);
      const LilvPort *port = lilv_plugin_get_port_by_designation(plugin, *direction, *channel);
      ASSERT_NE(port, nullptr) << channels[c];
      EXPECT_EQ(lilv_port_get_index(plugin, port), ports[c]) << channels[c];
      EXPECT_EQ(PortGet(port, LV2_PORT_GROUPS__group).Text(), group.Text());
    }
  }
}

// Integer ports say so in their literals (hosts and linters read an integer
// port's range as whole numbers), and every range holds its default.
TEST_P(Lv2Lint, IntegerPortsCarryIntegerLiterals) {
  const LilvPlugin *plugin = Plugin();
  TNode integer(World(), LV2_CORE__integer), control(World(), LV2_CORE__ControlPort);
  TNode output(World(), LV2_CORE__OutputPort);
  int integers = 0;
  for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i) {
    const LilvPort *port = lilv_plugin_get_port_by_index(plugin, i);
    if (!lilv_port_is_a(plugin, port, *control))
      continue;
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin, port, &def, &min, &max);
    TNode d(def), lo(min), hi(max);
    if (lilv_port_is_a(plugin, port, *output)) {
      // An output value has a range for the host's meter, and no default.
      ASSERT_TRUE(lo && hi && !d) << "port " << i;
      EXPECT_LT(lilv_node_as_float(*lo), lilv_node_as_float(*hi)) << "port " << i;
      continue;
    }
    ASSERT_TRUE(d && lo && hi) << "port " << i;
    EXPECT_LE(lilv_node_as_float(*lo), lilv_node_as_float(*d)) << "port " << i;
    EXPECT_LE(lilv_node_as_float(*d), lilv_node_as_float(*hi)) << "port " << i;
    if (!lilv_port_has_property(plugin, port, *integer))
      continue;
    ++integers;
    for (const TNode *value : {&d, &lo, &hi})
      EXPECT_TRUE(lilv_node_is_int(**value)) << "port " << i << ": " << value->Text();
    LilvScalePoints *points = lilv_port_get_scale_points(plugin, port);
    LILV_FOREACH(scale_points, it, points) {
      const LilvNode *value = lilv_scale_point_get_value(lilv_scale_points_get(points, it));
      EXPECT_TRUE(lilv_node_is_int(value)) << "port " << i << " scale point " << lilv_node_as_string(value);
    }
    lilv_scale_points_free(points);
  }
  EXPECT_GT(integers, 0);
}

// Each preset is named in the manifest (hosts list presets from it before
// reading presets.ttl), with the name presets.ttl gives it.
TEST_P(Lv2Lint, PresetsAreNamedInTheManifest) {
  std::set<std::string> manifestLabels;
  {
    TManifestWorld manifest(GetParam().name);
    TNode uri(manifest.Raw(), GetParam().uri), appliesTo(manifest.Raw(), LV2_CORE__appliesTo);
    LilvNodes *presets = lilv_world_find_nodes(manifest.Raw(), nullptr, *appliesTo, *uri);
    LILV_FOREACH(nodes, i, presets) {
      const std::set<std::string> labels = Objects(manifest.Raw(), lilv_nodes_get(presets, i), LILV_NS_RDFS "label");
      EXPECT_EQ(labels.size(), 1u) << lilv_node_as_string(lilv_nodes_get(presets, i));
      manifestLabels.insert(labels.begin(), labels.end());
    }
    lilv_nodes_free(presets);
  }

  // With presets.ttl read, every preset still has that one label.
  std::set<std::string> labels;
  for (const auto &[label, preset] : world_.Presets(Plugin())) {
    EXPECT_EQ(Count(World(), preset, LILV_NS_RDFS "label"), 1u) << label;
    labels.insert(label);
  }
  EXPECT_FALSE(labels.empty());
  EXPECT_EQ(manifestLabels, labels);
}

// Twirlix's LFO Speed is in hertz (as the plug-in labels it), and TBW, which
// spans nearly seven decades from just above zero, is logarithmic; a
// logarithmic scale needs a minimum above zero.
TEST(Lv2LintTwirlix, LfoSpeedInHertzTbwLogarithmic) {
  TWorld world;
  const LilvPlugin *plugin = world.Plugin(lv2test::kTwirlixUri);
  TNode lfoSymbol(lilv_new_string(world.Raw(), "lfo_speed")), tbwSymbol(lilv_new_string(world.Raw(), "tbw"));
  const LilvPort *lfo = lilv_plugin_get_port_by_symbol(plugin, *lfoSymbol);
  const LilvPort *tbw = lilv_plugin_get_port_by_symbol(plugin, *tbwSymbol);
  ASSERT_NE(lfo, nullptr);
  ASSERT_NE(tbw, nullptr);

  TNode unitPredicate(world.Raw(), LV2_UNITS__unit);
  LilvNodes *units = lilv_port_get_value(plugin, lfo, *unitPredicate);
  ASSERT_EQ(units != nullptr ? lilv_nodes_size(units) : 0u, 1u);
  EXPECT_STREQ(lilv_node_as_string(lilv_nodes_get_first(units)), LV2_UNITS__hz);
  lilv_nodes_free(units);

  TNode logarithmic(world.Raw(), LV2_PORT_PROPS__logarithmic);
  EXPECT_TRUE(lilv_port_has_property(plugin, tbw, *logarithmic));
  EXPECT_FALSE(lilv_port_has_property(plugin, lfo, *logarithmic));
  LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
  lilv_port_get_range(plugin, tbw, &def, &min, &max);
  TNode d(def), lo(min), hi(max);
  EXPECT_GT(lilv_node_as_float(*lo), 0.0f);
  EXPECT_LT(lilv_node_as_float(*lo), lilv_node_as_float(*d));
}

} // namespace

} // namespace nimbrel::test
