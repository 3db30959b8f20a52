// The recording host callback called from many plug-in threads at once (a test
// that starts threads: run under ThreadSanitizer with the label threads).
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "host/HostLibrary.h"

namespace nimbrel::test {

namespace {

using host_test::Fixture;

TEST(HostCallbacks, RecordingFromManyThreadsLosesNothing) {
  auto plugin = host::TPlugin::Load(Fixture("fixture_probe"));
  plugin->Callbacks().Clear();
  ASSERT_EQ(plugin->Dispatch(vst2::effVendorSpecific, vst2::FourCC('P', 'r', 'b', 'e')), 1);
  const auto automations = plugin->Callbacks().Records(vst2::audioMasterAutomate);
  ASSERT_EQ(automations.size(), 4u * 500u);
  // Every thread's sequence arrived complete and in its own order.
  std::vector<vst2::VstIntPtr> next(4, 0);
  for (const auto &r : automations) {
    ASSERT_GE(r.index, 0);
    ASSERT_LT(r.index, 4);
    EXPECT_EQ(r.value, next[static_cast<std::size_t>(r.index)]++);
    EXPECT_EQ(r.opt, 0.5f);
  }
}

} // namespace

} // namespace nimbrel::test
