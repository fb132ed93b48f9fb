// make_icon: draws the program icon and writes it as an ICO file with fifteen
// images: 16, 32 and 48 pixels at 4, 8 and 32 bits per pixel; 20, 24, 40, 64
// and 96 pixels at 32 bits, the sizes a window's small and large icons take at
// 125 %, 150 %, 200 % and 300 % (16, 20, 24, 32 and 48 small; 32, 40, 48, 64
// and 96 large), so that no scale but the rarer ones needs an image scaled;
// and 128 pixels at 32 bits stored as PNG. The images go in order of size.
//
//   make_icon OUTPUT.ico
//
// The committed forms/default_icon.ico is its output; renew it with
//   cmake --build --preset release --target renew_icon
#include <cstdio>
#include <exception>
#include <fstream>

#include "icon/badge.h"
#include "icon/ico_writer.h"

int main(int argc, char** argv) {
  using namespace varnelo::tools;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT.ico\n");
    return 2;
  }
  try {
    std::vector<IcoImage> images;
    for (int size : {16, 20, 24, 32, 40, 48, 64, 96}) {
      const Argb32Image art = DrawBadge(size, BadgeStyle::kShaded);
      // The classic sizes also in the depths of systems with 16 and 256 colours.
      if (size == 16 || size == 32 || size == 48) {
        images.push_back({DrawBadge(size, BadgeStyle::kFlat), 4, IcoStorage::kDib});
        images.push_back({art, 8, IcoStorage::kDib});
      }
      images.push_back({art, 32, IcoStorage::kDib});
    }
    images.push_back({DrawBadge(128, BadgeStyle::kShaded), 32, IcoStorage::kPng});
    const std::vector<uint8_t> ico = EncodeIco(images);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_icon: cannot write %s; check the folder exists and is writable\n",
                   argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
