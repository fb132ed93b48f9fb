// Test fixtures for the picture decoders.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <jpeglib.h>

namespace picture_test {

// Makes source images, turns them into JPEG data, and brings decoder output and PNM files back to
// the same Image form, top row first in RGB order, so that tests can compare them pixel by pixel.
// The file helpers report trouble through gtest and then return what they have, so a caller must
// still check the result before relying on it. In Gradient, max(1, ...) keeps an image one pixel
// wide or high from dividing by zero.
Image Gradient(int width, int height) {
  Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels.push_back({static_cast<uint8_t>(x * 255 / std::max(1, width - 1)),
                              static_cast<uint8_t>(y * 255 / std::max(1, height - 1)),
                              static_cast<uint8_t>((x * 37 + y * 91) & 0xFF)});
    }
  }
  return image;
}

Image FromPicture(const varnelo::picture::Picture& picture) {
  Image image{picture.width, picture.height, {}};
  EXPECT_EQ(picture.stride, varnelo::picture::DibStride(picture.width));
  EXPECT_EQ(picture.pixels.size(), picture.stride * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.stride;
    for (int x = 0; x < picture.width; ++x) {
      // The picture stores blue first, so bytes 2, 1, 0 of a pixel become red, green, blue.
      image.pixels.push_back({row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    for (size_t pad = static_cast<size_t>(picture.width) * 3; pad < picture.stride; ++pad) {
      EXPECT_EQ(row[pad], 0) << "padding byte " << pad << " of row " << y;
    }
  }
  return image;
}

Bytes EncodeJpeg(const Image& image, int components, JpegMode mode, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The standard handler ends the whole process on a libjpeg error, so a failed encode does not
  // return here.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the colour space set above and would overwrite a quality or progression
  // set earlier, so this call stands between them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (mode == JpegMode::kProgressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * components);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.at(x, static_cast<int>(cinfo.next_scanline));
      if (components == 1) {
        row[x] = c.r;
      } else {
        row[3 * x] = c.r, row[3 * x + 1] = c.g, row[3 * x + 2] = c.b;
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // libjpeg allocated the buffer because it was given null, and its address and size are final
  // only after jpeg_finish_compress. Freeing it is left to the caller.
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out) << "cannot write " << path;
}

int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
#if defined(WIFEXITED)
  // system() gives a wait status here, in which exit code 2 is 512 on Linux. A command ended by a
  // signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
  return status;  // Windows' system() answers the command's exit code itself
#endif
}

Image ReadPnm(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  std::string text(bytes.begin(), bytes.end());
  std::istringstream header(text);
  std::string magic;
  int width = 0, height = 0, max = 0;
  header >> magic >> width >> height >> max;
  header.get();  // the single whitespace before the samples
  // text holds the same bytes as the file, so a position in the stream is also an index into
  // bytes.
  const size_t start = static_cast<size_t>(header.tellg());
  const int channels = magic == "P6" ? 3 : 1;
  Image image{width, height, {}};
  // A maximum of 255 means one byte per sample, which the size check and the indexing below rely
  // on.
  if ((magic != "P6" && magic != "P5") || max != 255 ||
      bytes.size() < start + static_cast<size_t>(width) * height * channels) {
    ADD_FAILURE() << path << " is not an 8-bit binary PPM or PGM";
    return image;
  }
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    const uint8_t* p = bytes.data() + start + i * channels;
    image.pixels.push_back(channels == 3 ? Rgb{p[0], p[1], p[2]} : Rgb{p[0], p[0], p[0]});
  }
  return image;
}

}  // namespace picture_test
