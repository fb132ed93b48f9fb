// JPEG decoding: the pixels equal what djpeg, libjpeg's own command-line
// decoder, writes for the same file, for baseline, progressive, grey,
// subsampled, odd-width and truncated data; damaged headers give an error.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <jpeglib.h>

#include "fixtures.h"
#include "picture/picture.h"

namespace picture_test {
namespace {

using varnelo::picture::Decode;
using varnelo::picture::DecodeJpeg;
using varnelo::picture::DecodeResult;
using varnelo::picture::Format;
using varnelo::picture::Limits;

// The build supplies the paths of both tools and of the sample as macros. The tools may be absent,
// which ToolMissing checks before any case runs a command.
const std::string kDjpeg = VARNELO_DJPEG;
const std::string kJpegtran = VARNELO_JPEGTRAN;
const std::string kSample = VARNELO_SAMPLE_PICTURE;

std::string TempPath(const std::string& name) { return testing::TempDir() + "jpeg_" + name; }

// CMake's find_program leaves a value ending in "-NOTFOUND" when it finds nothing, so that counts
// as missing, just like an empty path.
bool ToolMissing(const std::string& tool) { return tool.empty() || tool.ends_with("-NOTFOUND"); }

// A file made with jpegtran from the sample picture.
Bytes Transformed(const std::string& name, const std::string& options) {
  // The name becomes the output file's name, so cases that may run side by side need different
  // names.
  const std::string out = TempPath(name + ".jpg");
  EXPECT_EQ(RunCommand(kJpegtran + " " + options + " -outfile " + out + " " + kSample), 0);
  return ReadFile(out);
}

// Keeps the leading share of the bytes, rounded down: 0.4 of 1001 bytes leaves 400. The share must
// be large enough to keep the headers, or decoding fails instead of ending with a warning.
Bytes Truncated(Bytes bytes, double keep) {
  bytes.resize(static_cast<size_t>(bytes.size() * keep));
  return bytes;
}

struct DjpegCase {
  std::string name;
  // A function rather than bytes, so jpegtran runs inside the test body, after the check that the
  // tools exist.
  std::function<Bytes()> make;
  // Sets both expectations at once: djpeg exits with 2 rather than 0, and the decoder reports
  // warnings while still succeeding.
  bool ends_early;
};
// googletest finds this overload by argument lookup and prints the case's name in place of the
// object's raw bytes.
void PrintTo(const DjpegCase& c, std::ostream* os) { *os << c.name; }

class JpegMatchesDjpeg : public testing::TestWithParam<DjpegCase> {};

TEST_P(JpegMatchesDjpeg, SamePixels) {
  ASSERT_FALSE(ToolMissing(kDjpeg) || ToolMissing(kJpegtran))
      << "djpeg and jpegtran are needed: install libjpeg-turbo-progs";
  const DjpegCase& c = GetParam();
  const Bytes jpeg = c.make();
  ASSERT_FALSE(jpeg.empty());
  const std::string in = TempPath(c.name + "_in.jpg");
  const std::string pnm = TempPath(c.name + ".pnm");
  WriteFile(in, jpeg);
  // djpeg exits with 2 after warnings (data that ends early) but writes the picture.
  const int status = RunCommand(kDjpeg + " -pnm -outfile " + pnm + " " + in + " 2>/dev/null");
  ASSERT_EQ(status, c.ends_early ? 2 : 0);
  const Image expected = ReadPnm(pnm);

  const DecodeResult result = Decode(jpeg);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.format, Format::kJpeg);
  EXPECT_EQ(!result.warnings.empty(), c.ends_early);
  const Image actual = FromPicture(result.picture);
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  int mismatches = 0;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      // The comparison comes first, so the counter rises only for pixels that differ. The first
      // three are reported by position and later ones are just counted, which keeps a wholly wrong
      // picture from flooding the log.
      if (actual.at(x, y) != expected.at(x, y) && mismatches++ < 3) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs from djpeg's";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Case names serve as test names and as parts of file names, so they hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, JpegMatchesDjpeg,
    testing::Values(
        DjpegCase{"baseline", [] { return ReadFile(kSample); }, false},
        DjpegCase{"progressive", [] { return Transformed("progressive", "-progressive"); }, false},
        DjpegCase{"grey", [] { return Transformed("grey", "-grayscale"); }, false},
        DjpegCase{"odd_width", [] { return Transformed("odd_width", "-crop 13x9+0+0"); }, false},
        DjpegCase{"subsampled", [] { return EncodeJpeg(Gradient(37, 19), 3, JpegMode::kBaseline); },
                  false},
        DjpegCase{"progressive_grey",
                  [] { return EncodeJpeg(Gradient(5, 3), 1, JpegMode::kProgressive); }, false},
        DjpegCase{"truncated_baseline", [] { return Truncated(ReadFile(kSample), 0.4); }, true},
        DjpegCase{"truncated_progressive",
                  [] { return Truncated(Transformed("cut", "-progressive"), 0.3); }, true}),
    [](const testing::TestParamInfo<DjpegCase>& info) { return info.param.name; });

// Offset of the SOF0 marker of a file made by EncodeJpeg.
size_t FindSof0(const Bytes& jpeg) {
  // Starts after the two SOI bytes. The bound keeps the ten bytes from the marker to the component
  // count inside the file, so WithFrame can patch offsets 4 to 8.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i;
  }
  ADD_FAILURE() << "no SOF0 marker";
  return 0;
}

// Only the frame header changes; the coded data still describes an 8 x 8 image. The decoder
// therefore has to reject the file from its header.
Bytes WithFrame(int precision, int width, int height) {
  Bytes jpeg = EncodeJpeg(Gradient(8, 8), 3, JpegMode::kBaseline);
  const size_t sof = FindSof0(jpeg);
  // After the marker and the length, two bytes each, come precision, height and width, high byte
  // first. A width of 20000 is 0x4E20, stored as 0x4E then 0x20.
  jpeg[sof + 4] = static_cast<uint8_t>(precision);
  jpeg[sof + 5] = static_cast<uint8_t>(height >> 8), jpeg[sof + 6] = static_cast<uint8_t>(height);
  jpeg[sof + 7] = static_cast<uint8_t>(width >> 8), jpeg[sof + 8] = static_cast<uint8_t>(width);
  return jpeg;
}

struct RejectCase {
  std::string name;
  Bytes bytes;
  std::string message;  // part of the error text
};
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class JpegRejected : public testing::TestWithParam<RejectCase> {};

TEST_P(JpegRejected, ErrorAndNoPicture) {
  // Calls DecodeJpeg directly, because inputs such as the empty one carry no signature by which a
  // format could be detected.
  const DecodeResult result = DecodeJpeg(GetParam().bytes);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("JPEG decoding failed: "), std::string::npos) << result.error;
  EXPECT_NE(result.error.find(GetParam().message), std::string::npos) << result.error;
  // A failed decode must not hand back a partly filled picture.
  EXPECT_TRUE(result.picture.pixels.empty());
  EXPECT_EQ(result.picture.width, 0);
}

// The filler holds no 0xFF, so no marker can start after SOI.
Bytes GarbageAfterSoi() {
  Bytes bytes(64, 0x55);
  bytes[0] = 0xFF;
  bytes[1] = 0xD8;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, JpegRejected,
    testing::Values(RejectCase{"empty", {}, "Empty input file"},
                    RejectCase{"only_soi", {0xFF, 0xD8}, "no image"},
                    RejectCase{"garbage_after_soi", GarbageAfterSoi(), "no image"},
                    RejectCase{"zero_width", WithFrame(8, 0, 8), "Empty JPEG image"},
                    RejectCase{"twelve_bit", WithFrame(12, 8, 8), "precision 12"},
                    RejectCase{"too_large", WithFrame(8, 20000, 20000), "too large"}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

TEST(JpegDecoder, RefusesPicturesOverTheLimitsGiven) {
  const Bytes jpeg = EncodeJpeg(Gradient(37, 19), 3, JpegMode::kBaseline);
  // Both limits are inclusive: 37 x 19 is 703 pixels and passes at exactly 37 and 703. A side
  // limit of 36 or a pixel limit of 702 refuses it.
  EXPECT_TRUE(DecodeJpeg(jpeg, Limits{.max_side = 37, .max_pixels = 37 * 19}).ok());
  EXPECT_FALSE(DecodeJpeg(jpeg, Limits{.max_side = 36}).ok());
  EXPECT_FALSE(DecodeJpeg(jpeg, Limits{.max_pixels = 37 * 19 - 1}).ok());
}

// A progressive file whose last scan repeats: libjpeg would decode every repeat
// (warning about the progression), so the decoder stops it at its scan limit.
TEST(JpegDecoder, StopsAtTooManyScans) {
  const Bytes progressive = EncodeJpeg(Gradient(16, 16), 3, JpegMode::kProgressive);
  // The untouched file must decode, so that the later failure can only come from the repeated
  // scans.
  ASSERT_TRUE(DecodeJpeg(progressive).ok());
  size_t last_scan = 0;
  for (size_t i = 2; i + 1 < progressive.size(); ++i) {
    // Each match overwrites the one before, leaving the last SOS. Coded data cannot fake one,
    // since a 0xFF data byte is followed by a stuffed zero.
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) last_scan = i;
  }
  ASSERT_GT(last_scan, 0u);
  ASSERT_EQ(progressive[progressive.size() - 2], 0xFF);  // EOI ends the file
  const Bytes scan(progressive.begin() + static_cast<std::ptrdiff_t>(last_scan),
                   progressive.end() - 2);
  Bytes forged(progressive.begin(), progressive.end() - 2);
  // The 600 copies pass the limit of 500 by themselves, however many scans the encoder wrote. EOI
  // was cut off above and goes back after the last copy.
  for (int i = 0; i < 600; ++i) forged.insert(forged.end(), scan.begin(), scan.end());
  forged.insert(forged.end(), {0xFF, 0xD9});
  const DecodeResult result = DecodeJpeg(forged);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("more than 500 scans"), std::string::npos) << result.error;
}

TEST(SamplePicture, IsABaselineJpegOf726By237WithThreeComponents) {
  const Bytes jpeg = ReadFile(kSample);
  ASSERT_FALSE(jpeg.empty());
  EXPECT_EQ(varnelo::picture::DetectFormat(jpeg), Format::kJpeg);
  // The frame marker: SOF0 is baseline; any other SOFn is not.
  size_t at = 2;
  int frame_marker = 0;
  // Walks from segment to segment and stops at SOS, where coded data follows. The size check
  // covers the marker and length bytes read in each round.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
    const int marker = jpeg[at + 1];
    // 0xC4, 0xC8 and 0xCC lie in the SOF range but are not frame headers: they are DHT, a reserved
    // code and DAC.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      frame_marker = marker;
      ASSERT_LE(at + 10, jpeg.size());
      EXPECT_EQ(jpeg[at + 4], 8) << "sample precision";
      EXPECT_EQ((jpeg[at + 5] << 8) | jpeg[at + 6], 237) << "height";
      EXPECT_EQ((jpeg[at + 7] << 8) | jpeg[at + 8], 726) << "width";
      EXPECT_EQ(jpeg[at + 9], 3) << "components";
    }
    // The length counts its own two bytes but not the marker's, hence the extra 2. A
    // three-component frame header has length 17, so the next marker is 19 bytes on.
    at += 2 + static_cast<size_t>((jpeg[at + 2] << 8) | jpeg[at + 3]);
  }
  // Also fails if the walk met no frame header, as the value is then still 0.
  EXPECT_EQ(frame_marker, 0xC0);

  const DecodeResult result = Decode(jpeg);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_EQ(result.picture.width, 726);
  EXPECT_EQ(result.picture.height, 237);
}

}  // namespace
}  // namespace picture_test
