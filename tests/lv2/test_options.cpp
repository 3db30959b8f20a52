// The options interface of both editions: get answers the sample rate and the
// maximum block length the host gave; set takes a new sample rate as a host's
// sample-rate change (the instance then gives exactly the samples of one made
// at that rate) and refuses what is no rate, another subject or another key,
// changing nothing.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/lv2/LilvHost.h"
#include "tests/support/Signals.h"

namespace nimbrel::test {

namespace {

using lv2test::TInstance;
using lv2test::TWorld;

// Names one edition by its test name and plug-in URI; PrintTo makes gtest print that name in
// failure messages instead of the struct's bytes.
struct TEdition {
  const char *name, *uri;
  friend void PrintTo(const TEdition &e, std::ostream *out) { *out << e.name; }
};

class Lv2Options : public testing::TestWithParam<TEdition> {
protected:
  // The extension data that lilv finds under the options-interface URI; only the first test checks
  // it for null, and the other helpers call through it directly.
  static const LV2_Options_Interface *Interface(TInstance &instance) {
    return static_cast<const LV2_Options_Interface *>(
        lilv_instance_get_extension_data(instance.Raw(), LV2_OPTIONS__interface));
  }

  // Noise through Twirlix's instance (a changed rate turns its LFO faster or slower).
  static std::vector<float> Render(TInstance &instance) {
    // Sets LFO Speed to 9 so that the rate shows in the output, then renders 6000 frames of seeded
    // noise in blocks of 1000 and appends the right channel to the left, so one comparison covers
    // both channels (12000 values).
    instance.Control("lfo_speed") = 9.0f;
    const std::vector<float> left = Noise(6000, 3, 0.5f), right = Noise(6000, 4, 0.5f);
    std::vector<float> outLeft, outRight;
    instance.Render(left, right, 1000, outLeft, outRight);
    outLeft.insert(outLeft.end(), outRight.begin(), outRight.end());
    return outLeft;
  }

  // Hands set() one option followed by the closing entry with key 0 and a null value, which ends
  // the list. The defaults make it a sample-rate option for the instance; the context and key
  // arguments produce the wrong-subject and wrong-key cases. It returns set()'s status.
  std::uint32_t SetRate(TInstance &instance, LV2_URID type, const void *value, std::uint32_t size,
                        LV2_Options_Context context = LV2_OPTIONS_INSTANCE,
                        const char *key = LV2_PARAMETERS__sampleRate) {
    const LV2_Options_Option options[] = {{context, 0, instance.Urid(key), size, type, value},
                                          {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    return Interface(instance)->set(lilv_instance_get_handle(instance.Raw()), options);
  }

  TWorld world_;
};

INSTANTIATE_TEST_SUITE_P(Editions, Lv2Options,
                         testing::Values(TEdition{"Twirlix", lv2test::kTwirlixUri},
                                         TEdition{"Quorlin", lv2test::kQuorlinUri}),
                         [](const testing::TestParamInfo<TEdition> &info) { return std::string(info.param.name); });

TEST_P(Lv2Options, GetAnswersTheRateAndTheHostsBlockLength) {
  // Made at 48000 Hz with a maximum block length of 1024. get() fills in the type and value of
  // each entry that is asked, and the rate must come back as an atom Float and the length as an
  // atom Int.
  TInstance instance(world_, GetParam().uri, 48000.0, 16384, 1024);
  const LV2_Options_Interface *options = Interface(instance);
  ASSERT_NE(options, nullptr);
  LV2_Options_Option asked[] = {{LV2_OPTIONS_INSTANCE, 0, instance.Urid(LV2_PARAMETERS__sampleRate), 0, 0, nullptr},
                                {LV2_OPTIONS_INSTANCE, 0, instance.Urid(LV2_BUF_SIZE__maxBlockLength), 0, 0, nullptr},
                                {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  ASSERT_EQ(options->get(lilv_instance_get_handle(instance.Raw()), asked), LV2_OPTIONS_SUCCESS);
  ASSERT_EQ(asked[0].type, instance.Urid(LV2_ATOM__Float));
  EXPECT_EQ(*static_cast<const float *>(asked[0].value), 48000.0f);
  ASSERT_EQ(asked[1].type, instance.Urid(LV2_ATOM__Int));
  EXPECT_EQ(*static_cast<const std::int32_t *>(asked[1].value), 1024);

  // The key is mapped to a URID but is no option of the plug-in, so get() must answer bad key.
  LV2_Options_Option unknown[] = {{LV2_OPTIONS_INSTANCE, 0, instance.Urid("urn:nimbrel:test:nothing"), 0, 0, nullptr},
                                  {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  EXPECT_EQ(options->get(lilv_instance_get_handle(instance.Raw()), unknown), LV2_OPTIONS_ERR_BAD_KEY);
}

// (Twirlix: the meter's samples do not depend on the rate.)
TEST_F(Lv2Options, ANewRateGivesTheSamplesOfAnInstanceMadeAtIt) {
  // Only Twirlix is used here. `changed` is made at 48000 and switched to 96000 through a Double
  // value, so set() must also accept a double. Its samples must equal those of `at96` bit for bit
  // and differ from those of `at48`.
  TInstance changed(world_, lv2test::kTwirlixUri, 48000.0), at96(world_, lv2test::kTwirlixUri, 96000.0),
      at48(world_, lv2test::kTwirlixUri, 48000.0);
  const double rate = 96000.0;
  EXPECT_EQ(SetRate(changed, changed.Urid(LV2_ATOM__Double), &rate, sizeof rate), LV2_OPTIONS_SUCCESS);
  const std::vector<float> out = Render(changed);
  EXPECT_EQ(out, Render(at96));
  EXPECT_NE(out, Render(at48));
}

TEST_P(Lv2Options, WhatIsNoRateIsRefusedAndChangesNothing) {
  TInstance instance(world_, GetParam().uri, 48000.0);
  const LV2_URID floatType = instance.Urid(LV2_ATOM__Float), intType = instance.Urid(LV2_ATOM__Int);
  const float zero = 0.0f, negative = -44100.0f, nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const double huge = 1e300;
  const std::int32_t whole = 96000;
  // Zero, negative, NaN and infinite rates are refused. Below, a double too large for a float, a
  // size that no float has, a string, a null value, a port subject and the block-length key are
  // refused too.
  for (const float *bad : {&zero, &negative, &nan, &inf})
    EXPECT_EQ(SetRate(instance, floatType, bad, sizeof(float)), LV2_OPTIONS_ERR_BAD_VALUE) << *bad;
  EXPECT_EQ(SetRate(instance, instance.Urid(LV2_ATOM__Double), &huge, sizeof huge), LV2_OPTIONS_ERR_BAD_VALUE);
  EXPECT_EQ(SetRate(instance, floatType, &whole, 2), LV2_OPTIONS_ERR_BAD_VALUE) << "a size that is no float's";
  EXPECT_EQ(SetRate(instance, instance.Urid(LV2_ATOM__String), "96000", 6), LV2_OPTIONS_ERR_BAD_VALUE);
  EXPECT_EQ(SetRate(instance, floatType, nullptr, sizeof(float)), LV2_OPTIONS_ERR_BAD_VALUE);
  EXPECT_EQ(SetRate(instance, intType, &whole, sizeof whole, LV2_OPTIONS_PORT), LV2_OPTIONS_ERR_BAD_SUBJECT);
  EXPECT_EQ(SetRate(instance, intType, &whole, sizeof whole, LV2_OPTIONS_INSTANCE, LV2_BUF_SIZE__maxBlockLength),
            LV2_OPTIONS_ERR_BAD_KEY);
  // Only Twirlix's samples depend on the rate. After all those refusals it must still sound
  // exactly like a fresh 48000 Hz instance, so no refused set() changed the rate.
  if (std::string(GetParam().name) == "Twirlix") {
    TInstance untouched(world_, GetParam().uri, 48000.0);
    EXPECT_EQ(Render(instance), Render(untouched));
  }
}

} // namespace

} // namespace nimbrel::test
