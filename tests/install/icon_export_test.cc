// Exporting theme icons from an ICO: a size the file holds comes from that image, another
// size is scaled from the largest image (up or down), and bad sizes, damaged files and
// unwritable outputs are refused with a reason. The fixture is a hand-built ICO of two
// solid-colour 32-bit images, so which image was used shows in the colour.
#include "icon_export/icon_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using varnelo::tools::ExportedIcon;
using varnelo::tools::IconAtSize;

void Put16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

struct SolidImage {
  int side;
  uint32_t argb;  // opaque
};

// An ICO of 32-bit DIB images, each one colour, with an all-clear AND mask.
Bytes SolidIco(const std::vector<SolidImage>& images) {
  std::vector<Bytes> data;
  for (const SolidImage& image : images) {
    Bytes d;
    for (uint32_t v : {40u, uint32_t(image.side), uint32_t(image.side * 2)}) Put32(d, v);
    Put16(d, 1);
    Put16(d, 32);
    for (int i = 0; i < 6; ++i) Put32(d, 0);
    for (int i = 0; i < image.side * image.side; ++i) Put32(d, image.argb);
    const int mask_stride = (image.side + 31) / 32 * 4;
    d.insert(d.end(), static_cast<size_t>(mask_stride) * image.side, 0);
    data.push_back(d);
  }
  Bytes ico;
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    ico.push_back(uint8_t(images[i].side & 0xFF));
    ico.push_back(uint8_t(images[i].side & 0xFF));
    ico.push_back(0);
    ico.push_back(0);
    Put16(ico, 1);
    Put16(ico, 32);
    Put32(ico, static_cast<uint32_t>(data[i].size()));
    Put32(ico, offset);
    offset += static_cast<uint32_t>(data[i].size());
  }
  for (const Bytes& d : data) ico.insert(ico.end(), d.begin(), d.end());
  return ico;
}

constexpr uint32_t kRed = 0xFFC00000;
constexpr uint32_t kGreen = 0xFF00A000;

int ChannelDistance(uint32_t x, uint32_t y) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    worst = std::max(worst, std::abs(int((x >> shift) & 0xFF) - int((y >> shift) & 0xFF)));
  }
  return worst;
}

struct ExportCase {
  const char* name;
  int size;
  int source_side;
  uint32_t colour;
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class IconExport : public testing::TestWithParam<ExportCase> {};

TEST_P(IconExport, TakesTheRightImage) {
  const ExportCase& c = GetParam();
  const ExportedIcon icon = IconAtSize(SolidIco({{16, kRed}, {48, kGreen}}), c.size);
  ASSERT_TRUE(icon.ok()) << icon.error;
  EXPECT_EQ(icon.size, c.size);
  EXPECT_EQ(icon.source_side, c.source_side);
  ASSERT_EQ(icon.pixels.size(), size_t(c.size) * c.size);
  // Corners included: the edges are padded, not faded into transparency.
  for (size_t i : {size_t{0}, icon.pixels.size() / 2 + c.size / 2, icon.pixels.size() - 1}) {
    EXPECT_LE(ChannelDistance(icon.pixels[i], c.colour), 1)
        << "pixel " << i << " is " << std::hex << icon.pixels[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconExport,
                         testing::Values(ExportCase{"HeldSize", 16, 16, kRed},
                                         ExportCase{"SmallerFromLargest", 32, 48, kGreen},
                                         ExportCase{"LargerFromLargest", 96, 48, kGreen},
                                         ExportCase{"LargestItself", 48, 48, kGreen}),
                         [](const testing::TestParamInfo<ExportCase>& info) {
                           return info.param.name;
                         });

TEST(IconExport, RefusesWhatItCannotExport) {
  const Bytes good = SolidIco({{16, kRed}});
  Bytes truncated = good;
  truncated.resize(30);
  struct Refusal {
    const char* what;
    Bytes ico;
    int size;
    const char* reason;
  };
  const Refusal refusals[] = {
      {"size 0", good, 0, "outside 1 to 1024"},
      {"size 1025", good, 1025, "outside 1 to 1024"},
      {"a truncated file", truncated, 16, "cannot be read"},
      {"an empty directory", SolidIco({}), 16, "no images"},
  };
  for (const Refusal& r : refusals) {
    const ExportedIcon icon = IconAtSize(r.ico, r.size);
    EXPECT_NE(icon.error.find(r.reason), std::string::npos)
        << r.what << ": got '" << icon.error << "'";
  }
}

TEST(IconExport, SaysWhichOutputCannotBeWritten) {
  const std::string path = testing::TempDir() + "no-such-folder/varnelo.png";
  const std::string error = varnelo::tools::WriteRgbaPng(path, 1, {0xFF000000});
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

}  // namespace
