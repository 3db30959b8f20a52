// Lookup rules over a small table: names as on Win32 (case-insensitive,
// numeric identifiers as "#n"), and bad names giving nothing.
#include "platform/ResourceTable.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbrel::test {

namespace {

const std::uint8_t kA[] = {1, 2, 3};
const std::uint8_t kB[] = {4, 5};
const std::uint8_t kC[] = {6};
// Two entries share the name Picture under different types, so a lookup must match type and name
// together; the font sits under the textual name #30.
const platform::TResourceEntry kEntries[] = {
    {"RCDATA", "Picture", kA, sizeof kA},
    {"TTFFONT", "#30", kB, sizeof kB},
    {"TEXT", "Picture", kC, sizeof kC}, // same name, other type
};
// A table built over the entry array; every lookup below goes through FindResourceIn on it.
const platform::TResourceTable kTable(kEntries);

// Flattens a lookup result so that EXPECT_EQ compares contents; a miss becomes an empty vector.
std::vector<std::uint8_t> Bytes(std::optional<std::span<const std::uint8_t>> r) {
  return r ? std::vector<std::uint8_t>(r->begin(), r->end()) : std::vector<std::uint8_t>{};
}

TEST(TResourceTable, FindsByTypeAndNameIgnoringAsciiCase) {
  EXPECT_EQ(Bytes(platform::FindResourceIn(kTable, "RCDATA", "Picture")), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(Bytes(platform::FindResourceIn(kTable, "rcdata", "PICTURE")), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(Bytes(platform::FindResourceIn(kTable, "Text", "picture")), (std::vector<std::uint8_t>{6}));
}

TEST(TResourceTable, NumericIdentifierIsHashName) {
  // Identifier 30 and the name "#30" reach the same entry, as NumericResourceName(30) gives "#30".
  EXPECT_EQ(Bytes(platform::FindResourceIn(kTable, "TTFFONT", 30)), (std::vector<std::uint8_t>{4, 5}));
  EXPECT_EQ(Bytes(platform::FindResourceIn(kTable, "TTFFONT", "#30")), (std::vector<std::uint8_t>{4, 5}));
  EXPECT_EQ(platform::NumericResourceName(30), "#30");
}

TEST(TResourceTable, MissingOrMalformedNamesGiveNothing) {
  const std::string longName(10000, 'A');
  struct TCase {
    std::string type, name;
  } cases[] = {{"RCDATA", "Pictur"},  {"RCDATA", "Pictures"}, {"RCDATA", "#30"},
               {"TTFFONT", "30"},     {"", "Picture"},        {"RCDATA", ""},
               {longName, "Picture"}, {"RCDATA", longName},   {std::string("RCDATA\0", 7), "Picture"}};
  // Prefixes, extensions, "30" without the hash, empty strings, 10000-character names and a type
  // with a trailing NUL must all miss; the NUL case shows the whole string length counts.
  for (const TCase &c : cases)
    EXPECT_FALSE(platform::FindResourceIn(kTable, c.type, c.name)) << c.type.size() << " " << c.name;
  // 30 + 65536 must miss as well, so a lookup may not reduce the identifier to its low 16 bits.
  for (int id : {0, -30, 31, 29, 30 + 65536, 0x7FFFFFFF, -0x7FFFFFFF - 1})
    EXPECT_FALSE(platform::FindResourceIn(kTable, "TTFFONT", id)) << id;
  // A default-built, empty table finds nothing.
  EXPECT_FALSE(platform::FindResourceIn(platform::TResourceTable{}, "RCDATA", "Picture"));
}

} // namespace

} // namespace nimbrel::test
