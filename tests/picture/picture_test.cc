// Recognising a picture by its signature, and what Decode says about data it
// does not recognise.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "picture/picture.h"

namespace picture_test {
namespace {

using varnelo::picture::Decode;
using varnelo::picture::DetectFormat;
using varnelo::picture::Format;

// Checks DetectFormat on short byte strings and Decode on data that matches no format. JPEG and
// BMP are recognised by two bytes, while PNG needs its whole eight-byte signature: the case cut to
// seven bytes and the one whose 0D 0A became 0A must both come out as unknown. The list also holds
// a single byte and no bytes at all, inputs shorter than the signatures they are compared with.
struct SignatureCase {
  std::string name;
  Bytes bytes;
  Format format;
};
void PrintTo(const SignatureCase& c, std::ostream* os) { *os << c.name; }

class Signature : public testing::TestWithParam<SignatureCase> {};

TEST_P(Signature, NamesTheFormat) { EXPECT_EQ(DetectFormat(GetParam().bytes), GetParam().format); }

INSTANTIATE_TEST_SUITE_P(
    Files, Signature,
    testing::Values(
        SignatureCase{"jpeg", {0xFF, 0xD8, 0xFF, 0xE0}, Format::kJpeg},
        SignatureCase{"jpeg_two_bytes", {0xFF, 0xD8}, Format::kJpeg},
        SignatureCase{"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, Format::kPng},
        SignatureCase{
            "png_cut_signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, Format::kUnknown},
        SignatureCase{"png_line_ending_mangled",
                      {0x89, 'P', 'N', 'G', 0x0A, 0x1A, 0x0A, 0x00},
                      Format::kUnknown},
        SignatureCase{"bmp", {'B', 'M', 0, 0}, Format::kBmp},
        SignatureCase{"gif", {'G', 'I', 'F', '8', '9', 'a'}, Format::kUnknown},
        SignatureCase{"one_byte", {0xFF}, Format::kUnknown},
        SignatureCase{"empty", {}, Format::kUnknown}),
    [](const testing::TestParamInfo<SignatureCase>& info) { return info.param.name; });

TEST(Decode, RefusesDataWithoutASignature) {
  // The empty input and the ten-byte GIF header must end in the same error, with the format left
  // unknown and no pixels.
  for (const Bytes& bytes : {Bytes{}, Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}}) {
    const auto result = Decode(bytes);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.format, Format::kUnknown);
    EXPECT_NE(result.error.find("not a recognised picture"), std::string::npos) << result.error;
    EXPECT_TRUE(result.picture.pixels.empty());
  }
}

}  // namespace
}  // namespace picture_test
