#pragma once
// An editor's render compared with a reference picture in tests/reference/,
// pixel for pixel.
//
// The one way to refresh the references: run the tests with
// NIMBREL_UPDATE_REFERENCES=1 in the environment. Every comparison then writes
// its render as the new reference (and passes) instead of comparing; look at
// the pictures before committing them. A comparison that fails writes the
// render to <build folder>/reference-renders/<name>, so that it can be looked
// at.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel::test {

// A render: 0xAARRGGBB pixels, row after row.
struct TRender {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Whether this run refreshes the references (NIMBREL_UPDATE_REFERENCES=1).
bool UpdatingReferences();

// The render against tests/reference/<name> (a PNG), or, when refreshing,
// written there.
::testing::AssertionResult MatchesReference(const TRender &render, const std::string &name);

// Writes the render as a PNG file at `path`; false when it cannot be written.
bool WriteRender(const TRender &render, const std::string &path);

} // namespace nimbrel::test
