// Pictures decoded once per process: the same PNG bytes give the same decoded
// picture to every caller, also to callers on several threads at once; other
// bytes give their own picture; a broken PNG fails every time and is never
// remembered as a picture.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gui/Png.h"
#include "gui/SharedPng.h"

namespace nimbrel::test {

using namespace gui;

namespace {

std::vector<std::uint8_t> PngOf(int w, int h, TColor32 c) { return EncodePng(TBitmap32(w, h, c)); }

} // namespace

TEST(SharedPng, DecodesEachPlaceOnceAndKeepsPicturesApart) {
  const std::vector<std::uint8_t> red = PngOf(3, 2, 0xFFFF0000);
  const std::vector<std::uint8_t> redAgain = red; // equal bytes elsewhere: a picture of its own
  const std::vector<std::uint8_t> blue = PngOf(2, 5, 0x800000FF);

  const TSharedBitmap a = SharedPng(red);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(SharedPng(red), a);
  EXPECT_EQ(a->Width(), 3);
  EXPECT_EQ(a->Pixel(2, 1), 0xFFFF0000u);
  const TSharedBitmap b = SharedPng(blue);
  EXPECT_NE(b, a);
  EXPECT_EQ(b->Height(), 5);
  EXPECT_EQ(b->Pixel(1, 4), 0x800000FFu);
  const TSharedBitmap c = SharedPng(redAgain);
  EXPECT_NE(c, a);
  EXPECT_EQ(c->Pixel(0, 0), 0xFFFF0000u);
  // The first half of the same bytes is other bytes (and no whole PNG).
  EXPECT_THROW(SharedPng(std::span(red.data(), red.size() / 2)), EPngError);
}

TEST(SharedPng, ABrokenPictureFailsEveryTime) {
  std::vector<std::uint8_t> broken = PngOf(4, 4, 0xFF00FF00);
  broken.resize(broken.size() / 2);
  EXPECT_THROW(SharedPng(broken), EPngError);
  EXPECT_THROW(SharedPng(broken), EPngError);
  EXPECT_THROW(SharedPng({}), EPngError);
}

TEST(SharedPng, ThreadsAskingAtOnceGetOnePicture) {
  const std::vector<std::uint8_t> png = PngOf(600, 400, 0xFF336699);
  constexpr int kThreads = 8;
  std::vector<TSharedBitmap> got(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      got[static_cast<std::size_t>(t)] = SharedPng(png);
    });
  for (std::thread &t : threads)
    t.join();
  for (const TSharedBitmap &p : got) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, got[0]);
  }
  EXPECT_EQ(got[0]->Pixel(599, 399), 0xFF336699u);
}

} // namespace nimbrel::test
