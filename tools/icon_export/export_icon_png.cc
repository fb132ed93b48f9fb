// export_icon_png: writes one size of an ICO file as a PNG, for the icon theme.
//
//   export_icon_png ICON.ico SIZE OUTPUT.png
//
// The build runs it for each hicolor size the program installs (dist/CMakeLists.txt).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "icon_export/icon_export.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: export_icon_png ICON.ico SIZE OUTPUT.png\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "export_icon_png: cannot open %s; check the path\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  char* end = nullptr;
  const long size = std::strtol(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0') {
    std::fprintf(stderr, "export_icon_png: the size '%s' is not a number of pixels\n", argv[2]);
    return 2;
  }
  const varnelo::tools::ExportedIcon icon =
      varnelo::tools::IconAtSize(bytes, static_cast<int>(size));
  if (!icon.ok()) {
    std::fprintf(stderr, "export_icon_png: %s: %s\n", argv[1], icon.error.c_str());
    return 1;
  }
  const std::string error = varnelo::tools::WriteRgbaPng(argv[3], icon.size, icon.pixels);
  if (!error.empty()) {
    std::fprintf(stderr, "export_icon_png: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
