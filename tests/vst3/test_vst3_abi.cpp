// Our declarations of the VST 3 interface against what the platforms fix:
// an identifier's bytes are its four published words big-endian on Linux
// (as hosts there compare them; Ardour's scanner prints our class ids back
// as written), and on Windows the layout of the platform's own GUID
// structure, so FUnknown is COM's IUnknown there. The words come back from
// the bytes on both.
#include <gtest/gtest.h>

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "vst3/Vst3Abi.h"

namespace nimbrel::test {

namespace {

using namespace nimbrel::vst3;

struct TWords {
  const TInterfaceId *id;
  uint32 w[4];
};

const TWords kSome[] = {
    {&FUnknown_iid, {0x00000000, 0x00000000, 0xC0000000, 0x00000046}},
    {&IComponent_iid, {0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802}},
    {&IEditController_iid, {0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E}},
    {&IPlugView_iid, {0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29}},
};

TEST(Vst3Abi, IdentifiersAreLaidOutAsThePlatformWants) {
  for (const TWords &t : kSome) {
    unsigned char expected[16];
#if defined(_WIN32)
    GUID guid{};
    guid.Data1 = t.w[0];
    guid.Data2 = static_cast<unsigned short>(t.w[1] >> 16);
    guid.Data3 = static_cast<unsigned short>(t.w[1] & 0xFFFF);
    for (int i = 0; i < 4; ++i) {
      guid.Data4[i] = static_cast<unsigned char>(t.w[2] >> (24 - 8 * i));
      guid.Data4[4 + i] = static_cast<unsigned char>(t.w[3] >> (24 - 8 * i));
    }
    static_assert(sizeof guid == 16);
    std::memcpy(expected, &guid, 16);
#else
    for (int i = 0; i < 16; ++i)
      expected[i] = static_cast<unsigned char>(t.w[i / 4] >> (24 - 8 * (i % 4)));
#endif
    EXPECT_EQ(std::memcmp(t.id->bytes, expected, 16), 0) << std::hex << t.w[0];
    for (int w = 0; w < 4; ++w)
      EXPECT_EQ(t.id->Word(w), t.w[w]);
  }
#if defined(_WIN32)
  const GUID unknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  EXPECT_EQ(std::memcmp(FUnknown_iid.bytes, &unknown, 16), 0);
#endif
  EXPECT_TRUE(IComponent_iid.Is(IComponent_iid.bytes));
  EXPECT_FALSE(IComponent_iid.Is(IAudioProcessor_iid.bytes));
  EXPECT_FALSE(IComponent_iid.Is(nullptr));
}

TEST(Vst3Abi, ResultCodes) {
#if defined(_WIN32)
  EXPECT_EQ(kNoInterface, static_cast<tresult>(E_NOINTERFACE));
  EXPECT_EQ(kInvalidArgument, static_cast<tresult>(E_INVALIDARG));
  EXPECT_EQ(kNotImplemented, static_cast<tresult>(E_NOTIMPL));
  EXPECT_EQ(kResultFalse, static_cast<tresult>(S_FALSE));
#else
  EXPECT_EQ(kNoInterface, -1);
  EXPECT_EQ(kResultFalse, 1);
  EXPECT_EQ(kInvalidArgument, 2);
#endif
  EXPECT_EQ(kResultOk, 0);
}

} // namespace

} // namespace nimbrel::test
