// Each bundle's UI, opened as an LV2 host opens it, on a private X server:
// with exactly the features its Turtle says it requires (instance access, a
// parent window, idle calls) it shows the editor in the parent and serves
// idle calls; offered ui:resize as well (deprecated, optional), it tells the
// host its editor's size through it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/lv2/LilvHost.h"
#include "tests/support/X11EditorTest.h"

namespace nimbrel::test {

namespace {

using lv2test::TInstance;
using lv2test::TWorld;

struct TCase {
  const char *name, *uri;
  friend void PrintTo(const TCase &c, std::ostream *out) { *out << c.name; }
};

// What the UI asked of the host.
struct THostSide {
  int resizes = 0, width = 0, height = 0;
  static int Resize(LV2UI_Feature_Handle handle, int width, int height) {
    auto *self = static_cast<THostSide *>(handle);
    ++self->resizes;
    self->width = width;
    self->height = height;
    return 0;
  }
  static void Write(LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void *) {}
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

  TWorld world_;
  std::unique_ptr<TInstance> instance_;
  std::string uiUri_, binaryPath_, bundlePath_;
  std::vector<std::string> required_;
  void *library_ = nullptr;
  const LV2UI_Descriptor *descriptor_ = nullptr;
  THostSide host_;
};

INSTANTIATE_TEST_SUITE_P(Editions, Lv2UiFeatures,
                         testing::Values(TCase{"Twirlix", lv2test::kTwirlixUri},
                                         TCase{"Quorlin", lv2test::kQuorlinUri}),
                         [](const testing::TestParamInfo<TCase> &info) { return std::string(info.param.name); });

TEST_P(Lv2UiFeatures, OpensWithItsRequiredFeaturesAlone) {
  ASSERT_EQ(required_.size(), 3u);
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Open({}, widget);
  ASSERT_NE(ui, nullptr);
  const auto window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget));
  const std::vector<Window> children = Children();
  EXPECT_NE(std::find(children.begin(), children.end(), window), children.end())
      << "the widget is the editor's window inside the parent";
  const auto *idle = static_cast<const LV2UI_Idle_Interface *>(descriptor_->extension_data(LV2_UI__idleInterface));
  ASSERT_NE(idle, nullptr);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(idle->idle(ui), 0);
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

} // namespace

} // namespace nimbrel::test
