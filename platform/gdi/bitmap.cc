// Bitmap creation: CreateCompatibleBitmap and CreateDIBSection (24 and 32 bits, top-down or
// bottom-up, the bits where the program can write them).
#include <cstdlib>

#include "gdi/dc.h"
#include "gdi/dib.h"
#include "gdi/objects.h"

// The DC is only checked for validity, and null is accepted; the bitmap is made from the size
// alone. Negative sizes are refused before the zero case is looked at, so -1 x 0 fails while 5 x 0
// gives 1 x 1.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (dc != nullptr && gdi::FindDc(dc) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A zero extent gives a 1x1 bitmap, as documented.
  if (width == 0 || height == 0) {
    width = height = 1;
  }
  std::unique_ptr<gdi::Bitmap> bitmap = gdi::MakeDeviceBitmap(width, height);
  if (bitmap == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return static_cast<HBITMAP>(gdi::AddObject(std::move(bitmap)));
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
  // Cleared before any check, so a caller sees null after each failure below.
  if (bits) {
    *bits = nullptr;
  }
  if (dc != nullptr && gdi::FindDc(dc) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // An empty result means the header was not accepted. The condition below tests for that first,
  // since its later terms read through f. Channel masks matter only at 32 bits, where they must be
  // red, green, blue from the high byte down.
  std::optional<gdi::dib::Format> f = gdi::dib::Parse(info, usage);
  // Sections live in memory of their own: no file mappings.
  if (!f || section != nullptr || offset != 0 ||
      (f->bits_per_pixel != 24 && f->bits_per_pixel != 32) ||
      (f->bits_per_pixel == 32 &&
       f->masks != std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF})) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // calloc zeroes the memory, so a new section starts out with all its bits clear.
  void* memory = std::calloc(f->stride, static_cast<std::size_t>(f->height));
  if (memory == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto bitmap = std::make_unique<gdi::Bitmap>(f->width, f->height, f->bits_per_pixel, memory,
                                              static_cast<int>(f->stride),
                                              gdi::Bitmap::Storage::kDibSection, f->top_down);
  if (!bitmap->ok()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The pointer is handed out only once the bitmap is usable, and it addresses the same memory the
  // bitmap draws on.
  if (bits) {
    *bits = memory;
  }
  return static_cast<HBITMAP>(gdi::AddObject(std::move(bitmap)));
}
