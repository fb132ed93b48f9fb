// The pixels of an X screen's visual, and the platform's pixels (32-bit 0x00RRGGBB) turned into
// them. A TrueColor visual keeps each channel under a mask of its own (5-6-5 bits at depth 16,
// 10-10-10 at depth 30, 8-8-8 at depth 24, in any order), in pixels of 8, 16, 24 or 32 bits,
// rows padded to the server's scanline unit, bytes in the server's order. Where that layout is
// the platform's own (the usual 24-bit screen) nothing is converted: the host lends the frame.
// Left out: visuals with a palette or a colour map to fill (PseudoColor, StaticColor, GrayScale,
// StaticGray, DirectColor), which a program has to allocate its colours in; they are declined.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/host.h"

namespace host {

// What the X server says about its root visual and the pixmap format of its depth.
struct X11VisualLayout {
  // The visual's class as the X protocol numbers it (StaticGray 0 ... TrueColor 4,
  // DirectColor 5).
  int visual_class = 0;
  int depth = 0;
  int bits_per_pixel = 0;
  int scanline_pad = 0;                 // bits
  bool most_significant_first = false;  // the server's image byte order
  std::uint32_t red_mask = 0;
  std::uint32_t green_mask = 0;
  std::uint32_t blue_mask = 0;
};

class X11PixelFormat {
 public:
  static constexpr int kTrueColor = 4;
  // The format of a layout; false, with *why saying what the layout is ("8-bit colour through a
  // palette (PseudoColor)"), when it is not one the host can draw in.
  static bool Make(const X11VisualLayout& layout, X11PixelFormat* format, std::string* why);

  // The platform's pixels are the server's as they stand: frames are lent and never converted.
  bool Native() const { return native_; }
  int BytesPerPixel() const { return bytes_per_pixel_; }
  // The bytes of a row of `width` pixels, padded as the server lays rows out.
  int RowBytes(int width) const;
  // The server's pixel value for a platform pixel (alpha ignored), each channel rounded to the
  // nearest value the visual holds.
  std::uint32_t PixelOf(std::uint32_t rgb) const {
    return red_[(rgb >> 16) & 0xFF] | green_[(rgb >> 8) & 0xFF] | blue_[rgb & 0xFF];
  }
  // Converts the rectangle r of `from` (clipped to it) into `to`, an image of the server's
  // layout whose rows are to_stride bytes apart, at the same place.
  void Convert(const PixelsView& from, const Rect& r, unsigned char* to, int to_stride) const;

 private:
  bool native_ = false;
  bool most_significant_first_ = false;
  bool swapped_ = false;  // the server's byte order is not this machine's
  int bytes_per_pixel_ = 4;
  int scanline_pad_bytes_ = 4;
  std::array<std::uint32_t, 256> red_{};
  std::array<std::uint32_t, 256> green_{};
  std::array<std::uint32_t, 256> blue_{};
};

}  // namespace host
