/*
 * Gives the tests a small LV2 host on lilv. TWorld loads just the two bundles found under
 * NIMBREL_PLUGIN_DIR, then looks up plug-ins and their labelled presets. TInstance creates one
 * plug-in with a URID map from TUridMap and, when asked, a maximum block length option, and
 * connects every port to storage of its own. A test sets controls by symbol or applies a preset,
 * calls Activate, and then pushes stereo audio through Render block by block. The world must
 * outlive every instance made from it, because an instance keeps a reference to the world and its
 * presets point into it.
 */
#pragma once
// A small LV2 host on lilv for the tests: loads the built bundles (and only
// those), instantiates a plug-in with a URID map and the maximum block length,
// connects every port to its own storage, sets control ports by symbol,
// applies presets from the bundle and runs blocks.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace nimbrel::test {

namespace lv2test {

inline const char *kTwirlixUri = "https://www.nimbrelaudio.com/plugins/twirlix";
inline const char *kQuorlinUri = "https://www.nimbrelaudio.com/plugins/quorlin";

// Hands out URIDs in first-seen order from 1 upward, so the same URI always gets the same ID and 0
// is never issued. For example, the first URI gets 1, a second gets 2, and the first again gets 1.
class TUridMap {
public:
  TUridMap() {
    // The handle is this object's address, so the map must stay where it is while any plug-in
    // holds the feature; TInstance keeps it as a member and cannot be copied.
    map_.handle = this;
    map_.map = &Map;
  }
  LV2_URID_Map *Feature() { return &map_; }
  LV2_URID Id(const char *uri) { return Map(this, uri); }

private:
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char *uri) {
    auto &ids = static_cast<TUridMap *>(handle)->ids_;
    // The candidate ID is computed before insertion, so a new URI gets size + 1. For a known URI,
    // emplace inserts nothing and returns the existing entry.
    auto [it, added] = ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1));
    return it->second;
  }
  LV2_URID_Map map_{};
  std::map<std::string, LV2_URID> ids_;
};

// One world holding the two bundles of the build tree.
class TWorld {
public:
  TWorld() : world_(lilv_world_new()) {
    // Loading these two bundles one by one, rather than every installed bundle, keeps the tests on
    // the build tree's plug-ins. Each path ends in a slash, as a bundle directory URI does.
    for (const char *name : {"Twirlix.lv2/", "Quorlin.lv2/"}) {
      const std::string path = std::string(NIMBREL_PLUGIN_DIR) + "/" + name;
      LilvNode *bundle = lilv_new_file_uri(world_, nullptr, path.c_str());
      lilv_world_load_bundle(world_, bundle);
      lilv_node_free(bundle);
    }
  }
  ~TWorld() { lilv_world_free(world_); }
  TWorld(const TWorld &) = delete;
  TWorld &operator=(const TWorld &) = delete;

  LilvWorld *Raw() { return world_; }
  const LilvPlugin *Plugin(const char *uri) {
    LilvNode *node = lilv_new_uri(world_, uri);
    const LilvPlugin *p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    // An unknown URI throws instead of returning null, so callers can use the result directly.
    if (p == nullptr)
      throw std::runtime_error(std::string("no plug-in ") + uri);
    return p;
  }
  // The presets of `plugin` by label.
  std::map<std::string, const LilvNode *> Presets(const LilvPlugin *plugin) {
    LilvNode *presetClass = lilv_new_uri(world_, LV2_PRESETS__Preset);
    LilvNode *label = lilv_new_uri(world_, LILV_NS_RDFS "label");
    std::map<std::string, const LilvNode *> out;
    // The returned map holds nodes from this collection, so they stay valid only until the next
    // Presets call replaces it or the world is freed.
    presets_.reset(lilv_plugin_get_related(plugin, presetClass));
    LILV_FOREACH(nodes, i, presets_.get()) {
      const LilvNode *preset = lilv_nodes_get(presets_.get(), i);
      lilv_world_load_resource(world_, preset);
      // Each preset's data is loaded before its label is looked up. A preset without a label is
      // left out, and of two presets with the same label the later one wins.
      LilvNodes *labels = lilv_world_find_nodes(world_, preset, label, nullptr);
      if (labels != nullptr && lilv_nodes_size(labels) > 0)
        out[lilv_node_as_string(lilv_nodes_get_first(labels))] = preset;
      lilv_nodes_free(labels);
    }
    lilv_node_free(label);
    lilv_node_free(presetClass);
    return out;
  }

private:
  struct TFreeNodes {
    void operator()(LilvNodes *n) const { lilv_nodes_free(n); }
  };
  LilvWorld *world_;
  std::unique_ptr<LilvNodes, TFreeNodes> presets_;
};

// One instance; every port has storage of its own, audio ports `frames`
// frames. `maxBlock` > 0 is told to the plug-in as the maximum block length;
// otherwise the host says nothing about it.
class TInstance {
public:
  // `frames` sizes each audio port's storage and so caps the Render block size; a maxBlock of 0 or
  // less leaves the options feature out.
  TInstance(TWorld &world, const char *uri, double rate, std::int32_t frames = 16384, std::int32_t maxBlock = 4096)
      : world_(world), plugin_(world.Plugin(uri)), frames_(frames), maxBlock_(maxBlock) {
    const bool giveMaxBlock = maxBlock > 0;
    const LV2_URID intType = urids_.Id(LV2_ATOM__Int);
    // The option points at maxBlock_ rather than at the argument, so the value stays readable
    // after the constructor returns.
    options_[0] = {LV2_OPTIONS_INSTANCE, 0,       urids_.Id(LV2_BUF_SIZE__maxBlockLength),
                   sizeof(std::int32_t), intType, &maxBlock_};
    // The all-zero entry ends the options array.
    options_[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    mapFeature_ = {LV2_URID__map, urids_.Feature()};
    optionsFeature_ = {LV2_OPTIONS__options, options_};
    // The list ends at the first null, so without the option only the URID map is offered.
    features_ = {&mapFeature_, giveMaxBlock ? &optionsFeature_ : nullptr, nullptr};
    // A failed instantiation throws instead of leaving a null instance behind.
    instance_ = lilv_plugin_instantiate(plugin_, rate, features_.data());
    if (instance_ == nullptr)
      throw std::runtime_error("instantiation failed");
    const std::uint32_t n = lilv_plugin_get_num_ports(plugin_);
    LilvNode *audioClass = lilv_new_uri(world.Raw(), LV2_CORE__AudioPort);
    LilvNode *inputClass = lilv_new_uri(world.Raw(), LV2_CORE__InputPort);
    std::vector<float> defaults(n), mins(n), maxs(n);
    // Fetches every port's default; control ports start from it.
    lilv_plugin_get_port_ranges_float(plugin_, mins.data(), maxs.data(), defaults.data());
    controls_.assign(n, 0.0f);
    audio_.resize(n);
    // Audio ports get frames_ zeroed floats and join ins_ or outs_ in port-index order. Every
    // other port is connected to its own float in controls_.
    for (std::uint32_t i = 0; i < n; ++i) {
      const LilvPort *port = lilv_plugin_get_port_by_index(plugin_, i);
      symbols_[lilv_node_as_string(lilv_port_get_symbol(plugin_, port))] = i;
      if (lilv_port_is_a(plugin_, port, audioClass)) {
        audio_[i].assign(static_cast<std::size_t>(frames_), 0.0f);
        (lilv_port_is_a(plugin_, port, inputClass) ? ins_ : outs_).push_back(i);
        lilv_instance_connect_port(instance_, i, audio_[i].data());
      } else {
        controls_[i] = defaults[i];
        lilv_instance_connect_port(instance_, i, &controls_[i]);
      }
    }
    lilv_node_free(inputClass);
    lilv_node_free(audioClass);
  }
  ~TInstance() {
    // Deactivates only if Activate was called; the instance is freed either way.
    if (active_)
      lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
  }
  TInstance(const TInstance &) = delete;
  TInstance &operator=(const TInstance &) = delete;

  LilvInstance *Raw() { return instance_; }
  LV2_URID Urid(const char *uri) { return urids_.Id(uri); }
  const LilvPlugin *Plugin() { return plugin_; }
  // An unknown symbol throws std::out_of_range from the map.
  std::uint32_t Port(const std::string &symbol) const { return symbols_.at(symbol); }
  float &Control(const std::string &symbol) { return controls_.at(Port(symbol)); }
  // The storage connected to port `index` (a control's value, an audio port's frames).
  float *Storage(std::uint32_t index) {
    // A control port has an empty audio_ entry, which is how the two kinds of port are told apart.
    return audio_.at(index).empty() ? &controls_.at(index) : audio_[index].data();
  }
  void Activate() {
    lilv_instance_activate(instance_);
    active_ = true;
  }

  void ApplyPreset(const LilvNode *preset) {
    // The preset's values are read from the loaded world and written back through SetPortValue,
    // one call per port.
    LilvState *state = lilv_state_new_from_world(world_.Raw(), urids_.Feature(), preset);
    if (state == nullptr)
      throw std::runtime_error("preset without state");
    lilv_state_restore(state, instance_, &SetPortValue, this, 0, features_.data());
    lilv_state_free(state);
  }

  // Runs `left`/`right` through the plug-in in blocks of `block` frames.
  void Render(const std::vector<float> &left, const std::vector<float> &right, int block, std::vector<float> &outLeft,
              std::vector<float> &outRight) {
    // The outputs take the input length. `right` must be at least as long as `left`, since both
    // are copied at left's positions, and the first two audio inputs and outputs carry left and
    // right.
    outLeft.assign(left.size(), 0.0f);
    outRight.assign(right.size(), 0.0f);
    if (block > frames_)
      throw std::runtime_error("block larger than the port storage");
    // The loop steps by `block`, and the last run takes what remains: 10000 frames in blocks of
    // 4096 run as 4096, 4096 and 1808.
    for (std::size_t at = 0; at < left.size(); at += static_cast<std::size_t>(block)) {
      const std::size_t n = std::min(static_cast<std::size_t>(block), left.size() - at);
      std::memcpy(audio_[ins_[0]].data(), left.data() + at, n * sizeof(float));
      std::memcpy(audio_[ins_[1]].data(), right.data() + at, n * sizeof(float));
      lilv_instance_run(instance_, static_cast<std::uint32_t>(n));
      std::memcpy(outLeft.data() + at, audio_[outs_[0]].data(), n * sizeof(float));
      std::memcpy(outRight.data() + at, audio_[outs_[1]].data(), n * sizeof(float));
    }
  }

private:
  // Preset values come as atom floats (or ints, for a whole-number literal).
  static void SetPortValue(const char *symbol, void *self, const void *value, std::uint32_t size,
                           std::uint32_t type) {
    auto *me = static_cast<TInstance *>(self);
    float &port = me->controls_.at(me->Port(symbol));
    // Float and int values are accepted; any other type or size throws and names the port.
    if (type == me->urids_.Id(LV2_ATOM__Float) && size == sizeof(float)) {
      std::memcpy(&port, value, sizeof(float));
    } else if (type == me->urids_.Id(LV2_ATOM__Int) && size == sizeof(std::int32_t)) {
      std::int32_t v;
      std::memcpy(&v, value, sizeof v);
      port = static_cast<float>(v);
    } else {
      throw std::runtime_error(std::string("preset value of unexpected type for ") + symbol);
    }
  }

  TWorld &world_;
  const LilvPlugin *plugin_;
  // maxBlock_ is pointed at by options_[0], so it must live as long as the instance.
  std::int32_t frames_, maxBlock_;
  TUridMap urids_;
  LV2_Options_Option options_[2]{};
  LV2_Feature mapFeature_{}, optionsFeature_{};
  std::vector<const LV2_Feature *> features_;
  LilvInstance *instance_ = nullptr;
  bool active_ = false;
  // Sized to all ports; the entries for audio ports stay unused.
  std::vector<float> controls_;
  std::vector<std::vector<float>> audio_;
  // Render uses the first two entries of each.
  std::vector<std::uint32_t> ins_, outs_;
  std::map<std::string, std::uint32_t> symbols_;
};

} // namespace lv2test

} // namespace nimbrel::test
