// The picture box: the picture at natural size at the top-left of its client area with the
// background around it, at a window's DPI the picture scaled to that DPI with the halftone
// filter (and again when the DPI changes), and pictures that cannot be shown leaving only the
// background.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

#include "picture/picture.h"
#include "runtime/form_program.h"
#include "runtime/painting_fixture.h"
#include "support/halftone_reference.h"

namespace form_test {
namespace {

// Returns a view of the resource's own bytes, with nothing copied. A name that is not found gives
// an empty span, so callers need no null check.
std::span<const std::uint8_t> Resource(const char* name) {
  HRSRC res = FindResourceA(nullptr, name, RT_RCDATA);
  if (res == nullptr) return {};
  return {static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, res))),
          SizeofResource(nullptr, res)};
}

// The box starts at the client's origin, so a picture's pixel (x, y) is also the window's client
// pixel (x, y). The name goes in with quotes because the form text takes it as a string.
std::string PicBoxForm(const char* picture) {
  TestUnit box{"PicBox", 31, 0, 0, 740, 250};
  box.settings = {{"Picture", std::string("\"") + picture + "\""}};
  return FormText({box}, {});
}

class PicBoxTest : public FormProgramTest {};

TEST_F(PicBoxTest, ShowsThePictureAtNaturalSizeWithTheBackgroundAround) {
  varnelo::picture::DecodeResult expected = varnelo::picture::Decode(Resource("SAMPLE_RECORD"));
  ASSERT_TRUE(expected.ok()) << expected.error;
  const auto& pic = expected.picture;
  ASSERT_EQ(pic.width, 726);
  ASSERT_EQ(pic.height, 237);
  // The window is 400 x 300 outside; only the client area's part of the box is seen.
  std::string form = PicBoxForm("SAMPLE_RECORD");
  // Widening the window brings the columns right of the picture into view. 11 is the length of
  // "Width = 400"; if the form text lacked that string, find would give npos and replace would
  // throw.
  form.replace(form.find("Width = 400"), 11, "Width = 760");
  int mismatches = 0, checked = 0;
  COLORREF right_strip = 0, bottom_strip = 0;
  Run(form, Script().Then([&](host::HeadlessHost& host) {
    ClientPixels pixels(host, MainWindow());
    RECT client;
    GetClientRect(MainWindow(), &client);
    // Steps of 7 and 11 sample the picture thinly: 66 columns by up to 34 rows. More than 1000
    // checks need at least 16 visible rows, which guards against a client area too small to prove
    // anything.
    for (int y = 0; y < std::min<int>(pic.height, client.bottom); y += 7) {
      for (int x = 0; x < pic.width; x += 11) {
        // Rows are stride bytes apart and each pixel takes three bytes, blue first, hence the
        // reversed order in RGB below.
        const std::uint8_t* bgr =
            &pic.pixels[static_cast<size_t>(y) * pic.stride + static_cast<size_t>(x) * 3];
        ++checked;
        if (pixels.At(x, y) != RGB(bgr[2], bgr[1], bgr[0])) ++mismatches;
      }
    }
    // The picture's last column is 725 and the box ends at 740, so 727 is background inside the
    // box.
    right_strip = pixels.At(727, 100);
    // Row 238 lies between the picture's last row, 236, and the box's end at 250. A client area
    // too short to show it passes by default.
    bottom_strip = client.bottom > 238 ? pixels.At(100, 238) : kButtonFace;
  }));
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(right_strip, kButtonFace);
  EXPECT_EQ(bottom_strip, kButtonFace);
}

// The sample picture as the box shows it at dpi: its pixels (0x00RRGGBB, top row first)
// and size, the decoded picture itself at 96 DPI.
struct Shown {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

Shown ShownAt(const varnelo::picture::Picture& pic, int dpi) {
  Shown shown{pic.width, pic.height, {}};
  shown.pixels.resize(static_cast<size_t>(pic.width) * pic.height);
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const std::uint8_t* bgr =
          &pic.pixels[static_cast<size_t>(y) * pic.stride + static_cast<size_t>(x) * 3];
      shown.pixels[static_cast<size_t>(y) * pic.width + x] =
          static_cast<std::uint32_t>(bgr[2]) << 16 | bgr[1] << 8 | bgr[0];
    }
  }
  if (dpi == 96) return shown;
  const int width = MulDiv(pic.width, dpi, 96);
  const int height = MulDiv(pic.height, dpi, 96);
  shown.pixels =
      test_support::HalftoneScaled(std::move(shown.pixels), pic.width, pic.height, width, height);
  shown.width = width;
  shown.height = height;
  return shown;
}

// Compares the box's whole visible part (the client area's part of its rectangle at dpi) with
// the picture shown at dpi and the background beyond it; the number of pixels that differ.
int Mismatches(const host::HeadlessHost& host, const Shown& shown, int dpi) {
  ClientPixels pixels(host, MainWindow());
  RECT client;
  GetClientRect(MainWindow(), &client);
  const int right = std::min<int>(client.right, MulDiv(740, dpi, 96));
  const int bottom = std::min<int>(client.bottom, MulDiv(250, dpi, 96));
  int mismatches = 0;
  for (int y = 0; y < bottom; ++y) {
    for (int x = 0; x < right; ++x) {
      COLORREF want = kButtonFace;
      if (x < shown.width && y < shown.height) {
        const std::uint32_t p = shown.pixels[static_cast<size_t>(y) * shown.width + x];
        want = RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
      }
      if (pixels.At(x, y) != want) ++mismatches;
    }
  }
  return mismatches;
}

std::string LargePicBoxForm() {
  std::string form = PicBoxForm("SAMPLE_RECORD");
  form.replace(form.find("Width = 400"), 11, "Width = 760");
  return form;
}

class ScaledPicture : public PicBoxTest, public ::testing::WithParamInterface<int> {
 protected:
  ScaledPicture() { per_monitor_aware_ = true; }
};

TEST_P(ScaledPicture, IsThePictureScaledToTheDpiWithTheHalftoneFilter) {
  const int dpi = GetParam();
  varnelo::picture::DecodeResult decoded = varnelo::picture::Decode(Resource("SAMPLE_RECORD"));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  const Shown shown = ShownAt(decoded.picture, dpi);
  host_.SetDpi(dpi);
  int mismatches = -1;
  Run(LargePicBoxForm(),
      Script().Then([&](host::HeadlessHost& host) { mismatches = Mismatches(host, shown, dpi); }));
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Dpis, ScaledPicture, ::testing::Values(96, 120, 144, 192, 288));

TEST_F(PicBoxTest, ADpiChangeScalesThePictureAgainFromTheDecodedOne) {
  per_monitor_aware_ = true;
  varnelo::picture::DecodeResult decoded = varnelo::picture::Decode(Resource("SAMPLE_RECORD"));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  std::vector<int> mismatches;
  const auto check = [&](int dpi) {
    return [&, dpi](host::HeadlessHost& host) {
      mismatches.push_back(Mismatches(host, ShownAt(decoded.picture, dpi), dpi));
    };
  };
  const auto redraw = [](host::HeadlessHost&) {
    RedrawWindow(MainWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  };
  Script script;
  script.Then(check(96))
      .Then([](host::HeadlessHost& host) { host.SetDpi(192); })
      .Then(check(192))
      .Then([](host::HeadlessHost& host) { host.SetDpi(144); })
      .Then(check(144))
      // Repainted without a change, twice: the picture the first paint scaled into the
      // window, then kept scaled and copied as it was.
      .Then(redraw)
      .Then(check(144))
      .Then(redraw)
      .Then(check(144))
      .Then([](host::HeadlessHost& host) { host.SetDpi(96); })
      .Then(check(96));
  Run(LargePicBoxForm(), script);
  EXPECT_EQ(mismatches, (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

struct Unshowable {
  const char* what;
  std::string bytes;
};
// gtest prints a failing parameter through this, giving the short label instead of raw bytes.
void PrintTo(const Unshowable& c, std::ostream* os) { *os << c.what; }

class UnshowablePicture : public PicBoxTest, public ::testing::WithParamInterface<Unshowable> {};

TEST_P(UnshowablePicture, LeavesTheBackgroundAndNoMessage) {
  // Registration gets a pointer into the string. A static deque keeps it valid across cases, since
  // push_back never moves the elements already there.
  static std::deque<std::string> kept;
  kept.push_back(GetParam().bytes);
  // The growing count gives each case its own resource name: UNSHOWABLE_1, then UNSHOWABLE_2.
  const std::string name = std::string("UNSHOWABLE_") + std::to_string(kept.size());
  RegisterModuleResource(name.c_str(), RT_RCDATA, kept.back().data(),
                         static_cast<DWORD>(kept.back().size()));
  int other_colours = 0;
  // Starts at 1 so that a script step that never ran fails the check for 0.
  size_t boxes = 1;
  Run(PicBoxForm(name.c_str()), Script().Then([&](host::HeadlessHost& host) {
    boxes = OtherWindows().size();
    ClientPixels pixels(host, MainWindow());
    for (int y = 0; y < 200; y += 3) {
      for (int x = 0; x < 380; x += 3) other_colours += pixels.At(x, y) != kButtonFace;
    }
  }));
  EXPECT_EQ(boxes, 0u);
  EXPECT_EQ(other_colours, 0);
}

std::string TruncatedJpegHeader() {
  auto bytes = Resource("SAMPLE_RECORD");
  // The explicit length keeps any zero bytes, at which a plain C string would end.
  return std::string(reinterpret_cast<const char*>(bytes.data()), 40);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, UnshowablePicture,
    ::testing::Values(Unshowable{"no signature", "this is not a picture"},
                      Unshowable{"a JPEG signature and nothing else", "\xFF\xD8\xFF"},
                      Unshowable{"a JPEG header cut short", TruncatedJpegHeader()}));

}  // namespace
}  // namespace form_test
