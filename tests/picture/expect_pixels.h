// The pixel-by-pixel comparison the decoder tests make of a decoded picture with the image its
// file was made from: every differing pixel is reported, with both colours.
#ifndef VARNELO_TESTS_PICTURE_EXPECT_PIXELS_H_
#define VARNELO_TESTS_PICTURE_EXPECT_PIXELS_H_

#include <gtest/gtest.h>

#include "fixtures.h"

namespace picture_test {

inline void ExpectPixels(const Image& actual, const Image& expected) {
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const Rgb a = actual.at(x, y), e = expected.at(x, y);
      EXPECT_EQ(a, e) << "pixel (" << x << ", " << y << "): got " << int{a.r} << "," << int{a.g}
                      << "," << int{a.b} << " expected " << int{e.r} << "," << int{e.g} << ","
                      << int{e.b};
    }
  }
}

}  // namespace picture_test

#endif  // VARNELO_TESTS_PICTURE_EXPECT_PIXELS_H_
