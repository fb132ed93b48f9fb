// The plain GDI objects: brushes, pens, bitmaps and regions (fonts live in font.h, device
// contexts in dc.h).
//
// Left out on purpose: hatched and pattern brushes, geometric pens, palettes and monochrome
// bitmaps: nothing in the platform or the tool draws with them. Every bitmap is 32-bit
// colour, except 24-bit DIB sections, whose bits keep the layout the program asked for.
#pragma once

#include <pixman.h>

#include "gdi/object_table.h"
#include "gdi/region32.h"
#include "win32/win32.h"

namespace gdi {

// Where a brush or pen takes its colour: its own, none (NULL_BRUSH, PS_NULL), or the DC's
// (DC_BRUSH, DC_PEN).
enum class Paint { kSolid, kNull, kDcColor };

class Brush : public Object {
 public:
  static constexpr Kind kKind = Kind::kBrush;
  Brush(Paint paint, COLORREF color) : Object(kKind), paint(paint), color(color) {}
  DWORD ObjectType() const override { return OBJ_BRUSH; }
  int Describe(int size, void* out) const override;

  Paint paint;
  COLORREF color;
};

class Pen : public Object {
 public:
  static constexpr Kind kKind = Kind::kPen;
  Pen(Paint paint, int style, int width, COLORREF color)
      : Object(kKind), paint(paint), style(style), width(width), color(color) {}
  DWORD ObjectType() const override { return OBJ_PEN; }

  Paint paint;
  int style;
  int width;
  COLORREF color;
};

class Bitmap : public Object {
 public:
  static constexpr Kind kKind = Kind::kBitmap;
  enum class Storage { kDevice, kDibSection };
  // Takes ownership of `memory` (malloc'd). top_down false: the rows in memory run from the
  // bottom of the picture up, as in a bottom-up DIB.
  Bitmap(int width, int height, int bits_per_pixel, void* memory, int stride_bytes, Storage storage,
         bool top_down);
  ~Bitmap() override;
  DWORD ObjectType() const override { return OBJ_BITMAP; }
  int Describe(int size, void* out) const override;
  bool ok() const { return image != nullptr; }

  pixman_image_t* image = nullptr;
  int width;
  int height;
  int bits_per_pixel;
  void* memory;
  int stride_bytes;
  Storage storage;
  HDC selected_into = nullptr;
};

class Region : public Object {
 public:
  static constexpr Kind kKind = Kind::kRegion;
  Region() : Object(kKind) {}
  explicit Region(const Region32& r) : Object(kKind), region(r) {}
  DWORD ObjectType() const override { return OBJ_REGION; }

  Region32 region;
};

// A new bitmap of 32-bit colour, cleared to black; nullptr when the size cannot be held.
std::unique_ptr<Bitmap> MakeDeviceBitmap(int width, int height);
// The 1x1 bitmap a new memory DC starts with.
HBITMAP DefaultBitmap();

// Stock brushes: GetStockObject's, and one per system colour (GetSysColorBrush).
HBRUSH StockBrush(int index);

}  // namespace gdi
