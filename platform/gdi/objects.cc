// Brushes, pens and bitmaps: creation, stock objects and GetObjectA's descriptions.
#include "gdi/objects.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "gdi/font.h"

namespace gdi {

// Implements brushes, pens and bitmaps as table objects and hands out their handles. The creation
// calls build a C++ object, pass it to AddObject and cast the result to the typed handle. Stock
// objects are built on first use inside function statics, so repeated requests return the same
// handle. The two Describe methods share one protocol: a null buffer asks for the size, a buffer
// that is too small gives 0, and otherwise one struct is copied out and its size returned. A brush
// that takes the DC's colour is described as BS_SOLID with its own color field, because no DC is
// known here.
int Brush::Describe(int size, void* out) const {
  if (out == nullptr) {
    return sizeof(LOGBRUSH);
  }
  if (size < static_cast<int>(sizeof(LOGBRUSH))) {
    return 0;
  }
  LOGBRUSH lb{paint == Paint::kNull ? BS_NULL : BS_SOLID, paint == Paint::kNull ? 0 : color, 0};
  std::memcpy(out, &lb, sizeof lb);
  return sizeof(LOGBRUSH);
}

Bitmap::Bitmap(int width, int height, int bits_per_pixel, void* memory, int stride_bytes,
               Storage storage, bool top_down)
    : Object(kKind),
      width(width),
      height(height),
      bits_per_pixel(bits_per_pixel),
      memory(memory),
      stride_bytes(stride_bytes),
      storage(storage) {
  // Any depth other than 24 is treated as 32-bit colour.
  pixman_format_code_t format = bits_per_pixel == 24 ? PIXMAN_r8g8b8 : PIXMAN_x8r8g8b8;
  auto* first_row = static_cast<std::uint8_t*>(memory);
  int stride = stride_bytes;
  if (!top_down) {
    // pixman walks rows top-down; a bottom-up DIB is the same rows with a negative stride.
    first_row += static_cast<std::size_t>(height - 1) * stride_bytes;
    // With height 3 and stride 8, first_row is memory + 16 and the stride is -8, so y = 2 lands on
    // memory + 0. The members memory and stride_bytes keep the values passed in, because the
    // destructor frees that base address.
    stride = -stride_bytes;
  }
  image = pixman_image_create_bits(format, width, height,
                                   reinterpret_cast<std::uint32_t*>(first_row), stride);
}

// The image refers to the pixel buffer without owning it, so the image is released first and the
// buffer freed after. The null check covers a bitmap whose image could not be created; its memory
// is still freed.
Bitmap::~Bitmap() {
  if (image) {
    pixman_image_unref(image);
  }
  std::free(memory);
}

int Bitmap::Describe(int size, void* out) const {
  if (out == nullptr) {
    return sizeof(BITMAP);
  }
  if (size < static_cast<int>(sizeof(BITMAP))) {
    return 0;
  }
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = width;
  bm.bmHeight = height;
  // This is the stride passed to the constructor, not the negated one given to pixman for
  // bottom-up rows.
  bm.bmWidthBytes = stride_bytes;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(bits_per_pixel);
  // Only a DIB section exposes its pixels to the program; a device bitmap reports a null pointer.
  bm.bmBits = storage == Storage::kDibSection ? memory : nullptr;
  std::memcpy(out, &bm, sizeof bm);
  return sizeof(BITMAP);
}

std::unique_ptr<Bitmap> MakeDeviceBitmap(int width, int height) {
  // pixman addresses rows with int strides; keep every size well inside that.
  constexpr long long kMaxBytes = 1LL << 30;
  // At 4 bytes a pixel, 16384 x 16384 comes to exactly 1 << 30 and is accepted; one more row is
  // refused.
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height * 4 > kMaxBytes) {
    return nullptr;
  }
  int stride = width * 4;
  void* memory = std::calloc(static_cast<std::size_t>(stride), static_cast<std::size_t>(height));
  if (memory == nullptr) {
    return nullptr;
  }
  auto bitmap =
      std::make_unique<Bitmap>(width, height, 32, memory, stride, Bitmap::Storage::kDevice, true);
  // Returning here destroys the Bitmap, which already owns the buffer, so no separate free is
  // needed.
  if (!bitmap->ok()) {
    return nullptr;
  }
  return bitmap;
}

HBITMAP DefaultBitmap() {
  static HBITMAP bitmap = static_cast<HBITMAP>(AddObject(MakeDeviceBitmap(1, 1), Lifetime::kStock));
  return bitmap;
}

namespace {

struct StockBrushes {
  std::array<HBRUSH, 6> stock{};
  StockBrushes() {
    // The order must follow the stock indexes from WHITE_BRUSH (0) to BLACK_BRUSH (4), because the
    // loop position becomes the index that StockBrush looks up.
    constexpr std::array<COLORREF, 5> kGreys = {RGB(255, 255, 255), RGB(192, 192, 192),
                                                RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
    for (std::size_t i = 0; i < kGreys.size(); ++i) {
      stock[i] = static_cast<HBRUSH>(
          AddObject(std::make_unique<Brush>(Paint::kSolid, kGreys[i]), Lifetime::kStock));
    }
    stock[NULL_BRUSH] =
        static_cast<HBRUSH>(AddObject(std::make_unique<Brush>(Paint::kNull, 0), Lifetime::kStock));
  }
};

// The pens are stored in the order WHITE_PEN, BLACK_PEN, NULL_PEN, and subtracting WHITE_PEN turns
// the stock index into 0, 1 or 2. The index is not checked here; GetStockObject passes just those
// three.
HPEN StockPen(int index) {
  static const std::array<HPEN, 3> pens = {
      static_cast<HPEN>(AddObject(
          std::make_unique<Pen>(Paint::kSolid, PS_SOLID, 1, RGB(255, 255, 255)), Lifetime::kStock)),
      static_cast<HPEN>(
          AddObject(std::make_unique<Pen>(Paint::kSolid, PS_SOLID, 1, 0), Lifetime::kStock)),
      static_cast<HPEN>(
          AddObject(std::make_unique<Pen>(Paint::kNull, PS_NULL, 1, 0), Lifetime::kStock)),
  };
  return pens[static_cast<std::size_t>(index - WHITE_PEN)];
}

}  // namespace

// The index must be 0 to 5, as there is no range check. The table is built whole on the first
// call.
HBRUSH StockBrush(int index) {
  static StockBrushes brushes;
  return brushes.stock[static_cast<std::size_t>(index)];
}

}  // namespace gdi

HGDIOBJ GetStockObject(int index) {
  switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
      return gdi::StockBrush(index);
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
      return gdi::StockPen(index);
    // One brush serves all DCs: it is marked kDcColor, and BrushColor looks up the colour in the
    // DC at the time of use.
    case DC_BRUSH: {
      static HGDIOBJ brush =
          gdi::AddObject(std::make_unique<gdi::Brush>(gdi::Paint::kDcColor, RGB(255, 255, 255)),
                         gdi::Lifetime::kStock);
      return brush;
    }
    case DC_PEN: {
      static HGDIOBJ pen = gdi::AddObject(
          std::make_unique<gdi::Pen>(gdi::Paint::kDcColor, PS_SOLID, 1, 0), gdi::Lifetime::kStock);
      return pen;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
      return gdi::StockFont(index);
    default:
      return nullptr;
  }
}

HBRUSH CreateSolidBrush(COLORREF color) {
  // The mask drops the high byte, so 0x02FF8000 is stored as 0x00FF8000 and the colour stays a
  // plain RGB value.
  return static_cast<HBRUSH>(
      gdi::AddObject(std::make_unique<gdi::Brush>(gdi::Paint::kSolid, color & 0x00FFFFFF)));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A PS_NULL pen is still a real object with a valid handle; its paint marks it as having no
  // colour.
  gdi::Paint paint = style == PS_NULL ? gdi::Paint::kNull : gdi::Paint::kSolid;
  // Styled pens are cosmetic: one pixel wide whatever the width, as Windows draws them.
  int w = style == PS_SOLID ? (width < 1 ? 1 : width) : 1;
  return static_cast<HPEN>(
      gdi::AddObject(std::make_unique<gdi::Pen>(paint, style, w, color & 0x00FFFFFF)));
}
