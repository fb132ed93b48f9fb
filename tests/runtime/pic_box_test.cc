// The picture box: the picture at natural size at the top-left of its client area with the
// background around it, and pictures that cannot be shown leaving only the background.
#include <gtest/gtest.h>

#include <span>

#include "picture/picture.h"
#include "runtime/form_program.h"
#include "runtime/painting_fixture.h"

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
