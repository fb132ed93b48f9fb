// The banner and the sample picture in the tool's window: the banner's line of text in its
// band with the window's colour all around, the picture cut off by the client area's left and
// right edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "headless_entry.h"
#include "picture/picture.h"
#include "runtime/painting_fixture.h"
#include "tool_driver.h"

namespace tool_test {
namespace {

using form_test::ClientPixels;
using form_test::DarkerThan;
using form_test::kButtonFace;

class BannerPictureTest : public ::testing::Test {
 protected:
  int Run(const Script& script) {
    script.Install(host_);
    return varnelo::RunToolHeadless(host_);
  }
  host::HeadlessHost host_;
};

TEST_F(BannerPictureTest, TheBannerIsOneLineOfTextOnTheWindowsColour) {
  int top = 1000, bottom = -1, left = 1000, right = -1, lighter = 0;
  Run(Script().Then([&](host::HeadlessHost& host) {
    ClientPixels pixels(host, MainWindow());
    // The band of the banner inside the client area: x 40 to 722, y 8 to 104.
    for (int y = 8; y < 104; ++y) {
      for (int x = 40; x < 722; ++x) {
        COLORREF c = pixels.At(x, y);
        if (c == kButtonFace) continue;
        if (!DarkerThan(c, kButtonFace)) {
          ++lighter;  // a rectangle of another colour behind the text would show here
          continue;
        }
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    // Nothing of the banner's text outside its band's left edge.
    for (int y = 8; y < 104; ++y) EXPECT_EQ(pixels.At(39, y), kButtonFace);
  }));
  ASSERT_GE(bottom, 0) << "the banner drew nothing";
  EXPECT_EQ(lighter, 0);
  // A 35-pixel line centred on y 56; brush strokes may reach a little past the em box.
  EXPECT_GE(top, 56 - 35 / 2 - 4);
  EXPECT_LE(bottom, 56 + 35 / 2 + 4);
  EXPECT_GT(bottom - top, 20);
  EXPECT_LE(left, 40 + 6) << "the text starts at the banner's left edge";
  EXPECT_LT(right, 722 - 40) << "the left-aligned text does not reach the client area's edge";
}

TEST_F(BannerPictureTest, ThePictureIsCutByTheClientAreasEdges) {
  HRSRC res = FindResourceA(nullptr, "SAMPLE_RECORD", RT_RCDATA);
  ASSERT_NE(res, nullptr);
  std::span<const std::uint8_t> bytes(
      static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, res))),
      SizeofResource(nullptr, res));
  varnelo::picture::DecodeResult decoded = varnelo::picture::Decode(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  const auto& pic = decoded.picture;
  auto picture_at = [&](int x, int y) {
    const std::uint8_t* bgr =
        &pic.pixels[static_cast<size_t>(y) * pic.stride + static_cast<size_t>(x) * 3];
    return RGB(bgr[2], bgr[1], bgr[0]);
  };
  int mismatches = 0;
  Run(Script().Then([&](host::HeadlessHost& host) {
    ClientPixels pixels(host, MainWindow());
    // The box starts at x -8: the client area's column 0 shows the picture's column 8, and
    // columns 718 and 719 are the box's own background to the right of the picture.
    for (int y = 0; y < 388 - 168; ++y) {
      if (pixels.At(0, 168 + y) != picture_at(8, y)) ++mismatches;
      if (pixels.At(717, 168 + y) != picture_at(725, y)) ++mismatches;
      EXPECT_EQ(pixels.At(718, 168 + y), kButtonFace);
      EXPECT_EQ(pixels.At(719, 168 + y), kButtonFace);
    }
  }));
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace tool_test
