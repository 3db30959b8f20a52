// Each bundle's UI, opened as an LV2 host opens it, on a private X server:
// with exactly the features its Turtle says it requires (a parent window,
// idle calls) it shows the editor in the parent and serves idle calls;
// offered ui:resize as well (deprecated, optional), it tells the host its
// editor's size through it. Without instance access its editor is a stand-in
// that speaks to the instance through the ports alone and shows what the
// instance's own editor shows; on both paths a change made in the editor
// reaches the host as one port write, framed as a gesture where ui:touch is
// offered, and the host's echo of it comes back as no write.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/lv2/LilvHost.h"
#include "tests/support/X11EditorTest.h"

namespace nimbrel::test {

namespace {

using lv2test::TInstance;
using lv2test::TWorld;

using namespace std::chrono_literals;

// What the UI asked of the host, in order.
struct THostSide {
  int resizes = 0, width = 0, height = 0;
  std::vector<std::string> calls; // "write 1 3", "touch 1 on", "touch 1 off"
  static int Resize(LV2UI_Feature_Handle handle, int width, int height) {
    auto *self = static_cast<THostSide *>(handle);
    ++self->resizes;
    self->width = width;
    self->height = height;
    return 0;
  }
  static void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t format,
                    const void *buffer) {
    auto *self = static_cast<THostSide *>(controller);
    float value = 0.0f;
    if (size == sizeof value && format == 0)
      std::memcpy(&value, buffer, sizeof value);
    else
      ADD_FAILURE() << "a port write that is no float";
    self->calls.push_back("write " + std::to_string(port) + " " + Text(value));
  }
  static void Touch(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed) {
    static_cast<THostSide *>(handle)->calls.push_back("touch " + std::to_string(port) + (grabbed ? " on" : " off"));
  }
  static std::string Text(float value) {
    std::string text = std::to_string(value);
    return text.substr(0, text.find_last_not_of('0') + 1);
  }
};

// A press on the editor that changes one parameter.
struct TPress {
  int x, y, button;
  std::uint32_t port;
};

struct TCase {
  const char *name, *uri;
  TPress press;
  friend void PrintTo(const TCase &c, std::ostream *out) { *out << c.name; }
};

class Lv2UiFeatures : public x11test::TX11EditorTest, public testing::WithParamInterface<TCase> {
protected:
  Lv2UiFeatures() : TX11EditorTest(900, 700) {}

  void SetUp() override {
    TX11EditorTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    instance_ = std::make_unique<TInstance>(world_, GetParam().uri, 48000.0);
    const LilvPlugin *plugin = instance_->Plugin();
    LilvUIs *uis = lilv_plugin_get_uis(plugin);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI *ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    uiUri_ = lilv_node_as_uri(lilv_ui_get_uri(ui));
    char *binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
    char *bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
    binaryPath_ = binary;
    bundlePath_ = bundle;
    lilv_free(binary);
    lilv_free(bundle);
    // The features the UI requires, as its Turtle states them.
    LilvNode *subject = lilv_new_uri(world_.Raw(), uiUri_.c_str());
    LilvNode *required = lilv_new_uri(world_.Raw(), LV2_CORE__requiredFeature);
    LilvNodes *found = lilv_world_find_nodes(world_.Raw(), subject, required, nullptr);
    LILV_FOREACH(nodes, i, found) required_.push_back(lilv_node_as_uri(lilv_nodes_get(found, i)));
    lilv_nodes_free(found);
    lilv_node_free(required);
    lilv_node_free(subject);
    lilv_uis_free(uis);

    library_ = dlopen(binaryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library_, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    descriptor_ = entry(0);
    ASSERT_NE(descriptor_, nullptr);
    ASSERT_STREQ(descriptor_->URI, uiUri_.c_str());
    idle_ = static_cast<const LV2UI_Idle_Interface *>(descriptor_->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle_, nullptr);
  }

  void TearDown() override {
    instance_.reset();
    if (library_ != nullptr)
      dlclose(library_);
    TX11EditorTest::TearDown();
  }

  // The feature a host gives for `uri`, for the features this test knows.
  LV2_Feature Feature(const std::string &uri) {
    if (uri == LV2_INSTANCE_ACCESS_URI)
      return {LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance_->Raw())};
    if (uri == LV2_UI__parent)
      return {LV2_UI__parent, ParentHandle()};
    if (uri == LV2_UI__idleInterface)
      return {LV2_UI__idleInterface, nullptr};
    ADD_FAILURE() << "the UI requires " << uri << ", which a host is not known to give";
    return {"urn:nimbrel:test:unknown", nullptr};
  }

  // Instantiates the UI with the required features and `extra`; null on failure.
  LV2UI_Handle Open(std::vector<LV2_Feature> extra, LV2UI_Widget &widget) {
    std::vector<LV2_Feature> given;
    for (const std::string &uri : required_)
      given.push_back(Feature(uri));
    given.insert(given.end(), extra.begin(), extra.end());
    std::vector<const LV2_Feature *> list;
    for (const LV2_Feature &f : given)
      list.push_back(&f);
    list.push_back(nullptr);
    widget = nullptr;
    return descriptor_->instantiate(descriptor_, GetParam().uri, bundlePath_.c_str(), &THostSide::Write, &host_,
                                    &widget, list.data());
  }
  // The same with instance access (the fast path) or without (the stand-in).
  LV2UI_Handle Open(bool instanceAccess, LV2UI_Widget &widget) {
    std::vector<LV2_Feature> extra;
    if (instanceAccess)
      extra.push_back(Feature(LV2_INSTANCE_ACCESS_URI));
    extra.push_back({LV2_UI__touch, &touch_});
    return Open(extra, widget);
  }

  // Idle calls every 5 ms for `span` (the editors' timers run on the wall clock).
  void IdleFor(LV2UI_Handle ui, std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      EXPECT_EQ(idle_->idle(ui), 0);
      std::this_thread::sleep_for(5ms);
    }
  }

  // Every control port's value (parameters and output values) as the host
  // hands them to a UI.
  void SendPorts(LV2UI_Handle ui) {
    LilvNode *control = lilv_new_uri(world_.Raw(), LV2_CORE__ControlPort);
    const LilvPlugin *plugin = instance_->Plugin();
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i)
      if (lilv_port_is_a(plugin, lilv_plugin_get_port_by_index(plugin, i), control))
        descriptor_->port_event(ui, i, sizeof(float), 0, instance_->Storage(i));
    lilv_node_free(control);
  }

  gui::TBitmap32 Shot(LV2UI_Widget widget) {
    XSync(dpy, False);
    return Screenshot(static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget)));
  }

  TWorld world_;
  std::unique_ptr<TInstance> instance_;
  std::string uiUri_, binaryPath_, bundlePath_;
  std::vector<std::string> required_;
  void *library_ = nullptr;
  const LV2UI_Descriptor *descriptor_ = nullptr;
  const LV2UI_Idle_Interface *idle_ = nullptr;
  THostSide host_;
  LV2UI_Touch touch_{&host_, &THostSide::Touch};
};

INSTANTIATE_TEST_SUITE_P(Editions, Lv2UiFeatures,
                         // Twirlix: the type label (Type steps on); Quorlin: the RMS area's centre (Mode).
                         testing::Values(TCase{"Twirlix", lv2test::kTwirlixUri, {62, 24, 1, 1}},
                                         TCase{"Quorlin", lv2test::kQuorlinUri, {356 + 36, 145 + 12, 3, 0}}),
                         [](const testing::TestParamInfo<TCase> &info) { return std::string(info.param.name); });

TEST_P(Lv2UiFeatures, OpensWithItsRequiredFeaturesAlone) {
  ASSERT_EQ(required_.size(), 2u);
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Open(std::vector<LV2_Feature>{}, widget);
  ASSERT_NE(ui, nullptr);
  const auto window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget));
  const std::vector<Window> children = Children();
  EXPECT_NE(std::find(children.begin(), children.end(), window), children.end())
      << "the widget is the editor's window inside the parent";
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(idle_->idle(ui), 0);
  EXPECT_EQ(host_.resizes, 0);
  descriptor_->cleanup(ui);
  XSync(dpy, False);
  const std::vector<Window> after = Children();
  EXPECT_EQ(std::find(after.begin(), after.end(), window), after.end()) << "cleanup closes the editor";
}

TEST_P(Lv2UiFeatures, TellsItsSizeThroughResizeWhenOffered) {
  LV2UI_Resize resize{&host_, &THostSide::Resize};
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Open({{LV2_UI__resize, &resize}}, widget);
  ASSERT_NE(ui, nullptr);
  const auto window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget));
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  ASSERT_TRUE(XGetGeometry(dpy, window, &root, &x, &y, &width, &height, &border, &depth));
  EXPECT_EQ(host_.resizes, 1);
  EXPECT_EQ(host_.width, static_cast<int>(width));
  EXPECT_EQ(host_.height, static_cast<int>(height));
  descriptor_->cleanup(ui);
}

// The host's ui:scaleFactor, told through the options with the URID map the
// UI reads them by, draws the editor at that scale, on either path: at 2 the
// window and the size told through ui:resize are twice those at 1.
TEST_P(Lv2UiFeatures, DrawsAtTheHostsScaleFactor) {
  lv2test::TUridMap urids;
  const auto sizeAt = [&](float scale, bool instanceAccess) {
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, urids.Id(LV2_UI__scaleFactor), sizeof(float), urids.Id(LV2_ATOM__Float), &scale},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    LV2UI_Resize resize{&host_, &THostSide::Resize};
    std::vector<LV2_Feature> extra{{LV2_OPTIONS__options, const_cast<LV2_Options_Option *>(options)},
                                   {LV2_URID__map, urids.Feature()},
                                   {LV2_UI__resize, &resize}};
    if (instanceAccess)
      extra.push_back(Feature(LV2_INSTANCE_ACCESS_URI));
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = Open(extra, widget);
    EXPECT_NE(ui, nullptr);
    if (ui == nullptr)
      return std::pair<unsigned, unsigned>{0, 0};
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(dpy, static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget)), &root, &x, &y, &width, &height,
                 &border, &depth);
    EXPECT_EQ(host_.width, static_cast<int>(width));
    EXPECT_EQ(host_.height, static_cast<int>(height));
    descriptor_->cleanup(ui);
    return std::pair<unsigned, unsigned>{width, height};
  };
  for (const bool instanceAccess : {false, true}) {
    SCOPED_TRACE(instanceAccess ? "with instance access" : "stand-in");
    const auto one = sizeAt(1.0f, instanceAccess), two = sizeAt(2.0f, instanceAccess);
    ASSERT_GT(one.first, 100u);
    EXPECT_EQ(two.first, 2 * one.first);
    EXPECT_EQ(two.second, 2 * one.second);
  }
}

// The instance set to values no editor starts with (and, for the meter,
// levels measured from a signal): the stand-in, told the ports' values as a
// host tells them, shows exactly what the instance's own editor shows.
TEST_P(Lv2UiFeatures, TheStandInShowsWhatTheInstancesOwnEditorShows) {
  if (GetParam().press.port == 0) {
    instance_->Control("mode") = 1.0f; // RMS
    const std::vector<float> left(4096, 0.5f), right(4096, 0.125f);
    std::vector<float> outLeft, outRight;
    instance_->Render(left, right, 512, outLeft, outRight);
  } else {
    const auto presets = world_.Presets(instance_->Plugin());
    ASSERT_EQ(presets.count("Old Spin"), 1u);
    instance_->ApplyPreset(presets.at("Old Spin"));
    lilv_instance_run(instance_->Raw(), 64);
  }

  LV2UI_Widget widget = nullptr;
  LV2UI_Handle own = Open(true, widget);
  ASSERT_NE(own, nullptr);
  IdleFor(own, 150ms);
  const gui::TBitmap32 instancesEditor = Shot(widget);
  descriptor_->cleanup(own);

  LV2UI_Handle standIn = Open(false, widget);
  ASSERT_NE(standIn, nullptr);
  IdleFor(standIn, 150ms);
  const gui::TBitmap32 untold = Shot(widget);
  SendPorts(standIn);
  IdleFor(standIn, 150ms);
  const gui::TBitmap32 told = Shot(widget);
  descriptor_->cleanup(standIn);

  EXPECT_GT(x11test::CountRgbDifferences(x11test::PixelsOf(untold), x11test::PixelsOf(told)), 0)
      << "the ports' values change what the stand-in shows";
  EXPECT_EQ(x11test::CountRgbDifferences(x11test::PixelsOf(told), x11test::PixelsOf(instancesEditor)), 0);
  EXPECT_TRUE(host_.calls.empty()) << "values the host told are no edits: " << host_.calls.front();
}

// A press in the editor, on either path: the host hears one port write of
// the new value, framed as a touch gesture; the host's echo of it and a later
// change of the host's own are no edits and write nothing.
TEST_P(Lv2UiFeatures, AnEditorChangeIsOnePortWriteAndTheHostsValuesAreNone) {
  for (const bool instanceAccess : {true, false}) {
    SCOPED_TRACE(instanceAccess ? "with instance access" : "stand-in");
    host_.calls.clear();
    const float before = *instance_->Storage(GetParam().press.port);
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = Open(instanceAccess, widget);
    ASSERT_NE(ui, nullptr);
    if (!instanceAccess)
      SendPorts(ui);
    IdleFor(ui, 60ms);
    const TPress &press = GetParam().press;
    Click(press.x, press.y, press.button);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (host_.calls.empty() && std::chrono::steady_clock::now() < deadline)
      IdleFor(ui, 10ms);
    IdleFor(ui, 60ms);
    ASSERT_EQ(host_.calls.size(), 3u);
    const std::string port = std::to_string(press.port);
    EXPECT_EQ(host_.calls[0], "touch " + port + " on");
    EXPECT_EQ(host_.calls[2], "touch " + port + " off");
    ASSERT_EQ(host_.calls[1].rfind("write " + port + " ", 0), 0u) << host_.calls[1];
    const float written = std::stof(host_.calls[1].substr(host_.calls[1].rfind(' ') + 1));
    EXPECT_NE(written, before);

    // The host takes the value into its port and tells the UI; then it
    // changes the port back itself.
    std::uint32_t bits = 0;
    for (const float value : {written, before}) {
      std::memcpy(&bits, &value, sizeof bits);
      descriptor_->port_event(ui, press.port, sizeof(float), 0, &value);
      IdleFor(ui, 60ms);
    }
    EXPECT_EQ(host_.calls.size(), 3u) << host_.calls.back();
    descriptor_->cleanup(ui);
    if (instanceAccess) // the instance's own editor changed the instance: put it back as a host would
      lilv_instance_run(instance_->Raw(), 16);
  }
}

} // namespace

} // namespace nimbrel::test
